#pragma once

class StepCounts;
class StepTable;

// Copies row `from` over row `to` when both lie in 1 .. rowCount, then refreshes.
void copyStep(StepTable& table, int from, int to);

// Inserts a second copy of `step` below it, pushing the later steps down; grows the step count by
// one through `counts`. No refresh follows the move.
void insertStep(StepTable& table, StepCounts& counts, int step);

// Removes `step`, pulling the later steps up, and shrinks the step count unless it is 1.
void deleteStep(StepTable& table, StepCounts& counts, int step);
