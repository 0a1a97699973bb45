// The ledger grid's behaviour on screen, free of any toolkit: what a press, a
// drag, a key, the wheel, a scroll bar and a new size do to the view, the
// ranges of the scroll bars, and for a rectangle to repaint the cells to paint
// with their roles. A front end owns one controller for the grid window it
// shows, hands it the window's events in viewport pixels and draws the paint
// plan; the controller asks the window (its GridSurface) for the viewport's
// size and sets the scroll bars and asks for repaints through it. Every pixel
// metric (column widths, row height) comes from the grid's GridView, the one
// place a front end sets them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/GridGeometry.h"
#include "ledger/GridView.h"

class TStringGrid;

enum class GridBar { Vertical, Horizontal };

// A scroll bar: its positions run from First to Last, Page of them fill the
// view. The vertical bar's positions are top rows, the horizontal one's left
// columns.
struct ScrollBarState {
  int First = 0;
  int Last = 0;
  int Page = 1;
  int Position = 0;
  friend bool operator==(const ScrollBarState&, const ScrollBarState&) = default;
};

// What the user asked of a scroll bar: one step or one page back (up, left)
// or forward, to either end, or to a position (the thumb dragged there).
enum class ScrollRequest {
  LineBack,
  LineForward,
  PageBack,
  PageForward,
  ToFirst,
  ToLast,
  ToPosition
};

// The keys the grid uses.
enum class GridKey { Left, Right, Up, Down, PageUp, PageDown };

// How a cell paints: as a header (the fixed row and column), as the current
// cell (with the focus frame), as part of the selection, or plain.
enum class CellRole { Fixed, Current, Selected, Plain };

// One cell to paint: where, how, and its text (valid until the cells change).
struct CellPaint {
  int Col = 0;
  int Row = 0;
  CellRole Role = CellRole::Plain;
  CellArea Area;
  CellArea TextArea;      // the part of Area the text is painted in
  std::string_view Text;  // the cell's bytes
  std::string Readable;   // a raw ISO-2022-JP merchant's name, else empty

  // The text the cell shows: the readable name when there is one.
  std::string_view Shown() const { return Readable.empty() ? Text : Readable; }
};

// What the controller asks of the window that shows the grid.
class GridSurface {
 public:
  // The size of the area the cells are painted in, as it is now: it changes
  // when a scroll bar comes or goes.
  virtual int ViewportWidth() const = 0;
  virtual int ViewportHeight() const = 0;
  virtual void SetScrollBar(GridBar bar, const ScrollBarState& state) = 0;
  // The whole viewport is to be painted again.
  virtual void Repaint() = 0;

 protected:
  ~GridSurface() = default;
};

class GridController {
 public:
  // Receives every mouse press in the grid; the form's handling of it
  // (the grid's own, then the press handler) runs there.
  using PressHandler = std::function<void(const GridPress&)>;

  GridController(TStringGrid& grid, GridSurface& surface, PressHandler onPress);
  GridController(const GridController&) = delete;
  GridController& operator=(const GridController&) = delete;

  // Where the cells lie in the viewport now.
  GridGeometry Geometry() const;

  // The cells or the extent of the grid changed, or its view was set from
  // outside: keeps the current cell inside, updates the scroll bars, repaints.
  void GridChanged();

  // The grid shows on a new screen, or in a new font: lays it out anew.
  void ScreenChanged(GridScreen screen);

  // A mouse press at a viewport point, after the window took the focus: hands
  // it on whole and brings the current cell into view if the press moved it.
  // True when it starts a drag (a single left press on a cell), during which
  // the window sends the pointer's moves to Drag.
  bool Press(TMouseButton button, bool shift, bool doubleClick, int x, int y);
  // The pointer moved to a viewport point; while a drag goes on and the left
  // button is held, the selection's far corner follows it. No press is
  // handed on.
  void Drag(int x, int y, bool leftHeld);
  // The left button went up or the window lost the pointer.
  void EndDrag() { dragging_ = false; }

  // A key press: arrows move the current cell (with Shift the selection's far
  // corner) and keep it in view; the page keys scroll the rows by a page. False
  // for a key the grid has no use for.
  bool Key(GridKey key, bool shift);

  // A turn of the wheel, in the system's unit (120 a notch; positive away from
  // the user or to the left, toward the first row or column), linesPerNotch
  // rows or columns a notch. Parts of a notch add up until they make one.
  void Wheel(GridBar bar, int delta, int linesPerNotch);

  // A scroll bar request; position only for ToPosition.
  void Scroll(GridBar bar, ScrollRequest request, int position = 0);
  // Scrolls to a top row and a left column, each kept within its bar's range.
  // A front end whose bars report every new position (also the ones the
  // controller sets) may call it for each: those are ignored.
  void ScrollTo(int topRow, int leftCol);

  // The window's size changed. outerHeight is its own height, scroll bars
  // included, and shown whether it is on screen: a new height seen on screen
  // ends the blank space a top row set past the last page leaves, while a
  // size set before the window appears is its layout and a scroll bar coming
  // or going changes only the viewport.
  void Resized(int outerHeight, bool shown);

  // The cells a rectangle of the viewport crosses, grid line included, row by
  // row and left to right, each with its role and rectangle.
  std::vector<CellPaint> PaintPlan(const CellArea& dirty) const;

 private:
  ScrollBarState VerticalBar() const;
  ScrollBarState HorizontalBar() const;
  void UpdateScrollBars();
  void ShowCurrentCell();
  void ClampScrollPosition();
  CellRole RoleOf(int col, int row) const;

  TStringGrid& grid_;
  GridSurface& surface_;
  PressHandler onPress_;
  bool settingScrollBars_ = false;  // scroll bar changes made here, not by the user
  int lastHeight_ = -1;             // the window's outer height at the last resize
  bool dragging_ = false;           // a left press on a cell is held
  int wheelRest_[2] = {0, 0};       // wheel turns not yet a whole notch, per bar
};
