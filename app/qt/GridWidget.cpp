#include "app/qt/GridWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "ledger/StringGrid.h"

namespace {

TMouseButton PressedButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return TMouseButton::mbLeft;
    case Qt::RightButton:
      return TMouseButton::mbRight;
    default:
      return TMouseButton::mbMiddle;  // middle and any extra button
  }
}

bool InRect(const TGridRect& rect, int col, int row) {
  return col >= rect.TopLeft.X && col <= rect.BottomRight.X && row >= rect.TopLeft.Y &&
         row <= rect.BottomRight.Y;
}

QRect ToQRect(const CellArea& cell) {
  return {cell.Left, cell.Top, cell.Width, cell.Height};
}

// Restores a flag when a scope ends, also when it ends early.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = saved_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

GridWidget::GridWidget(TStringGrid& grid, PressHandler onPress, QWidget* parent)
    : QAbstractScrollArea(parent), grid_(grid), onPress_(std::move(onPress)) {
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setBackgroundRole(QPalette::Base);
  UpdateScrollBars();
}

GridGeometry GridWidget::Geometry() const {
  return {grid_.View(), grid_.Shape(), viewport()->width(), viewport()->height()};
}

void GridWidget::GridChanged() {
  decoded_.Clear();
  grid_.View().Clamp(grid_.Shape());
  UpdateScrollBars();
  viewport()->update();
}

void GridWidget::UpdateScrollBars() {
  FlagScope setting(settingScrollBars_);
  const GridView& view = grid_.View();
  GridGeometry rows = Geometry();
  // A top row set past the last full page (after start-up) stays reachable
  // until the user scrolls back.
  verticalScrollBar()->setRange(grid_.FixedRows(), std::max(rows.MaxTopRow(), view.TopRow()));
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setPageStep(rows.WholeRowsInView());
  verticalScrollBar()->setValue(view.TopRow());

  GridGeometry cols = Geometry();  // the vertical bar may have taken width
  horizontalScrollBar()->setRange(grid_.FixedCols(), std::max(cols.MaxLeftCol(), view.LeftCol()));
  horizontalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setPageStep(1);
  horizontalScrollBar()->setValue(view.LeftCol());
}

void GridWidget::scrollContentsBy(int, int) {
  if (!settingScrollBars_) {
    GridView& view = grid_.View();
    view.SetTopRow(verticalScrollBar()->value());
    view.SetLeftCol(horizontalScrollBar()->value());
    UpdateScrollBars();
  }
  viewport()->update();
}

void GridWidget::ClampScrollPosition() {
  GridView& view = grid_.View();
  GridGeometry geometry = Geometry();
  view.SetTopRow(std::min(view.TopRow(), geometry.MaxTopRow()));
  view.SetLeftCol(std::min(view.LeftCol(), geometry.MaxLeftCol()));
}

void GridWidget::resizeEvent(QResizeEvent* event) {
  // A new window height ends the blank space a top row set past the last
  // page leaves; a scroll bar coming or going changes only the viewport.
  if (height() != lastHeight_) {
    if (lastHeight_ >= 0) ClampScrollPosition();
    lastHeight_ = height();
  }
  UpdateScrollBars();
  QAbstractScrollArea::resizeEvent(event);
}

void GridWidget::ShowCurrentCell() {
  GridView& view = grid_.View();
  GridGeometry geometry = Geometry();
  view.SetTopRow(geometry.TopRowShowing(view.Row()));
  view.SetLeftCol(geometry.LeftColShowing(view.Col()));
  UpdateScrollBars();
  viewport()->update();
}

void GridWidget::ForwardPress(const QMouseEvent& event, bool doubleClick) {
  setFocus(Qt::MouseFocusReason);
  GridPress press;
  press.Button = PressedButton(event.button());
  press.Shift = event.modifiers().testFlag(Qt::ShiftModifier);
  press.DoubleClick = doubleClick;
  QPoint at = event.position().toPoint();
  if (std::optional<TGridCoord> cell = Geometry().CellAt(at.x(), at.y())) {
    press.OnCell = true;
    press.Cell = *cell;
  }
  dragging_ = press.Button == TMouseButton::mbLeft && !doubleClick && press.OnCell;
  TGridCoord before = grid_.View().Current();
  onPress_(press);
  if (grid_.View().Current() != before) ShowCurrentCell();
  GridChanged();
}

void GridWidget::mousePressEvent(QMouseEvent* event) {
  ForwardPress(*event, false);
  event->accept();
}

void GridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  ForwardPress(*event, true);
  event->accept();
}

void GridWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !event->buttons().testFlag(Qt::LeftButton)) return;
  QPoint at = event->position().toPoint();
  std::optional<TGridCoord> cell = Geometry().CellAt(at.x(), at.y());
  if (!cell) return;
  // Dragging moves the selection's far corner as a press with Shift does;
  // it is no press, so the press handler does not run.
  GridPress drag;
  drag.Shift = true;
  drag.OnCell = true;
  drag.Cell = *cell;
  grid_.View().HandlePress(drag, grid_.Shape());
  viewport()->update();
}

void GridWidget::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  event->accept();
}

void GridWidget::keyPressEvent(QKeyEvent* event) {
  int dCol = 0;
  int dRow = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      dCol = -1;
      break;
    case Qt::Key_Right:
      dCol = 1;
      break;
    case Qt::Key_Up:
      dRow = -1;
      break;
    case Qt::Key_Down:
      dRow = 1;
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  grid_.View().MoveCurrent(dCol, dRow, event->modifiers().testFlag(Qt::ShiftModifier),
                           grid_.Shape());
  ShowCurrentCell();
  event->accept();
}

void GridWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  QRect dirty = event->rect();
  painter.fillRect(dirty, palette().color(QPalette::Base));
  painter.setFont(font());

  GridGeometry geometry = Geometry();
  GridSpan rows = geometry.VisibleRows();
  GridSpan cols = geometry.VisibleCols();
  int pitch = geometry.RowPitch();
  // Only the rows the dirty rectangle crosses: every row has the same height.
  int firstSlot = std::max(0, dirty.top() / pitch);
  int lastSlot = std::max(0, dirty.bottom() / pitch);
  for (int slot = firstSlot; slot <= lastSlot; ++slot) {
    int row = slot < grid_.FixedRows() ? slot : rows.First + (slot - grid_.FixedRows());
    if (slot >= grid_.FixedRows() && (rows.Empty() || row > rows.Last)) break;
    if (row >= grid_.RowCount()) break;
    for (int col = 0; col < grid_.FixedCols() && col < grid_.ColCount(); ++col) {
      PaintCell(painter, geometry, col, row);
    }
    for (int col = cols.First; !cols.Empty() && col <= cols.Last; ++col) {
      CellArea cell = geometry.CellRect(col, row);
      if (cell.Left > dirty.right()) break;
      if (cell.Left + cell.Width + GridGeometry::kLineWidth <= dirty.left()) continue;
      PaintCell(painter, geometry, col, row);
    }
  }
}

void GridWidget::PaintCell(QPainter& painter, const GridGeometry& geometry, int col, int row) {
  const GridView& view = grid_.View();
  QRect cell = ToQRect(geometry.CellRect(col, row));
  bool fixed = col < grid_.FixedCols() || row < grid_.FixedRows();
  bool current = col == view.Col() && row == view.Row();
  bool selected = !fixed && !current && InRect(view.Selection(), col, row);

  QPalette::ColorRole fill = fixed      ? QPalette::Button
                             : selected ? QPalette::Highlight
                                        : QPalette::Base;
  QPalette::ColorRole ink = fixed      ? QPalette::ButtonText
                            : selected ? QPalette::HighlightedText
                                       : QPalette::Text;
  painter.fillRect(cell, palette().color(fill));

  // The grid lines right of and below the cell.
  painter.setPen(palette().color(fixed ? QPalette::Dark : QPalette::Mid));
  painter.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
  painter.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
  if (fixed) {
    // A header cell stands out from the surface.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(cell.left(), cell.top(), cell.right(), cell.top());
    painter.drawLine(cell.left(), cell.top(), cell.left(), cell.bottom());
  }

  const QString& text = decoded_.Text(grid_, col, row);
  if (!text.isEmpty()) {
    painter.setPen(palette().color(ink));
    painter.drawText(cell.adjusted(2, 0, -2, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  }

  if (current) {
    QPen frame(palette().color(QPalette::Text), 1, Qt::DotLine);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell.adjusted(1, 1, -2, -2));
  }
}
