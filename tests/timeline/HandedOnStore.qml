import QtQuick 2.0
import QRedux 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.reducers 1.0

// The stages of the application's store after the video middleware (system,
// then the synchronising middleware into StoreProvider) over the real
// reducer, for tests that set the state from import records made up in the
// test: `importRecords` hands on what the video middleware hands on after a
// finished import and then refreshes the registered chart, as it does.
// Actions.dispatch goes through a spy that keeps every action the views send.
// One store per test file: StoreProvider only follows the store it mirrors.
QtObject {
    id: handedOn

    property var store: null
    property var dispatched: []

    function build() {
        store = QRedux.createStore(App.reducer, QRedux.applyMiddleware(
                                       SystemMiddleware.create(StoreProvider, ObjectStore),
                                       QRedux.syncMiddleware(StoreProvider)));
        Actions.dispatch = function (action) {
            dispatched = dispatched.concat([action]);
            store.dispatch(action);
        };
    }

    function importRecords(videoList) {
        store.dispatch({ type: "importVideoFiles", videoList: videoList });
        ObjectStore.timelineChart.refresh();
    }

    // An import record of one file, as the importer gives it: `start` in
    // milliseconds since the epoch, `seconds` long (its last frame in the
    // last second), and counting samples [offset in ms, in, out] of one rule.
    function fileRecord(start, seconds, rule, samples) {
        var end = start + (seconds - 1) * 1000 + 500;
        var records = [];
        var accIn = 0;
        var accOut = 0;
        for (var i = 0; i < samples.length; i++) {
            accIn += samples[i][1];
            accOut += samples[i][2];
            records.push({ timestamp: start + samples[i][0], "in": samples[i][1], out: samples[i][2],
                           accIn: accIn, accOut: accOut });
        }
        var timelines = {};
        timelines[rule] = { totalIn: accIn, totalOut: accOut, records: records };
        return {
            fileName: "file-" + start + ".mp4", relayPath: "/tmp/recording", error: false,
            startTimestamp: Math.floor(start / 1000), startMilliSecond: start % 1000,
            endTimestamp: Math.floor(end / 1000), endMilliSecond: end % 1000,
            startLocaleText: "start", endLocaleText: "end",
            jsonRules: "{}", timelines: timelines
        };
    }
}
