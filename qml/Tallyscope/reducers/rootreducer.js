.pragma library
.import "app.js" as App
.import "manualhistory.js" as ManualHistory
.import "validatedrange.js" as ValidatedRange
.import "auditstate.js" as AuditState
.import "clockzones.js" as ClockZones
"use strict";

// The store's reducer: the application's cases, then the undo history of the
// manual counts, then the range that the validation has covered (which reads
// the counts after an undo too), then a sampled audit, which drives the
// others and keeps the play position inside its clip, then the clock the
// times are shown in.
var reducer = ClockZones.withClockZones(AuditState.withAudit(ValidatedRange.withRange(ManualHistory.withHistory(App.reducer, function (state) {
    return App.refreshManualCounter(state);
}))));
