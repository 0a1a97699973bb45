// Where a grid widget shows a grid's cells now: the geometry of its viewport
// as it is on screen, from the grid's own view state.
#pragma once

#include <QWidget>

#include "app/qt/GridWidget.h"
#include "ledger/GridGeometry.h"
#include "ledger/StringGrid.h"

inline GridGeometry GeometryOf(const GridWidget& widget, const TStringGrid& grid) {
  return {grid.View(), grid.Shape(), widget.viewport()->width(), widget.viewport()->height()};
}
