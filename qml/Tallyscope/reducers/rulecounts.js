.pragma library
"use strict";

// Every rule keeps its own manual counts: choosing another rule while a
// validation runs no longer ends it. The rule left keeps its timeline in
// `manualCounterTimelines` (and so in the saved session); the rule chosen
// gets its own, empty the first time, and counting goes on there.

// The selectRule case from the plain one and the start of a validation
// (which adds the current rule's timeline when it has none, keeping the
// others).
function selectRuleKeepingCounts(selectRule, startManualCounter) {
    return function (state, action) {
        var next = selectRule(state, action);
        if (next === state || next.manualCounterStatus !== "Running")
            return next;
        return startManualCounter(next);
    };
}
