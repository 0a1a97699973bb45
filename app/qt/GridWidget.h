// The ledger grid on screen: a scroll area over a GridController. It hands
// the controller its presses, moves, keys, wheel turns, scroll bar moves and
// new sizes, and paints the controller's paint plan. The fixed row and column
// paint as headers; the user cannot edit, resize or move anything. A press is
// handed on whole (the grid's own handling and the press handler run in the
// form), so the widget never changes a cell itself.
#pragma once

#include <QAbstractScrollArea>

#include "ledger/GridController.h"

class QPainter;
class TStringGrid;

class GridWidget : public QAbstractScrollArea, private GridSurface {
  Q_OBJECT

 public:
  using PressHandler = GridController::PressHandler;

  GridWidget(TStringGrid& grid, PressHandler onPress, QWidget* parent = nullptr);

  // The cells or the extent of the grid changed, or its view was set from
  // outside: updates the scroll bars and repaints.
  void GridChanged() { controller_.GridChanged(); }

  // Lays the ledger grid out for a screen of pixelsPerInch (in Qt's logical
  // pixels, which the device-pixel ratio scales on its own), its texts
  // measured in the widget's font as the widget paints them.
  void FitToScreen(int pixelsPerInch);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int ViewportWidth() const override;
  int ViewportHeight() const override;
  void SetScrollBar(GridBar bar, const ScrollBarState& state) override;
  void Repaint() override;

  void ForwardPress(const QMouseEvent& event, bool doubleClick);
  void PaintCell(QPainter& painter, const CellPaint& cell);

  GridController controller_;
};
