// The ledger grid on screen: a scroll area that paints the visible cells of
// the grid from its cells and its view state, and forwards presses, arrow
// keys, the wheel and the scroll bars to the view. The fixed row and column
// paint as headers; the user cannot edit, resize or move anything. A press is
// handed on whole (the grid's own handling and the press handler run in the
// form), so the widget never changes a cell itself.
#pragma once

#include <QAbstractScrollArea>
#include <functional>

#include "app/qt/DecodedRows.h"
#include "ledger/GridGeometry.h"
#include "ledger/GridView.h"

class QPainter;
class TStringGrid;

class GridWidget : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Receives every mouse press in the grid, after the widget took the focus.
  using PressHandler = std::function<void(const GridPress&)>;

  GridWidget(TStringGrid& grid, PressHandler onPress, QWidget* parent = nullptr);

  // The cells or the extent of the grid changed, or its view was set from
  // outside: drops the decoded texts, updates the scroll bars and repaints.
  void GridChanged();

  // Where the cells lie in the viewport now.
  GridGeometry Geometry() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void ForwardPress(const QMouseEvent& event, bool doubleClick);
  void ShowCurrentCell();
  void ClampScrollPosition();
  void UpdateScrollBars();
  void PaintCell(QPainter& painter, const GridGeometry& geometry, int col, int row);

  TStringGrid& grid_;
  PressHandler onPress_;
  DecodedRows decoded_;
  bool settingScrollBars_ = false;  // scroll bar changes made here, not by the user
  int lastHeight_ = -1;             // the widget's height at the last resize
  bool dragging_ = false;           // a left press on a cell is held: moving extends the selection
};
