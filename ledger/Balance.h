// The running balance: the balance after every payment that follows the first
// row holding a balance (normally the anchor row), worked out in the grid.
#pragma once

class TStringGrid;

// Fills the balance column below the start row: each row's balance is the
// balance of the row above minus its payment.
void ComputeBalances(TStringGrid& grid);
