#pragma once

class StepCounts;
class TStepTable;

// Copies row src over row dst when both lie in 1 .. RowCount, then refreshes. Returns the row that
// the selection moves to: dst, in every case.
int docopy(TStepTable& table, int src, int dst);

// Inserts a second copy of `step` below it, pushing the later steps down; grows the step count by
// one through `counts`. No refresh follows the move.
void doinsert(TStepTable& table, StepCounts& counts, int step);

// Removes `step`, pulling the later steps up, and shrinks the step count unless it is 1.
void dodelete(TStepTable& table, StepCounts& counts, int step);
