import QtQuick 2.0
import QtTest 1.2
import Tallyscope.system 1.0
import Tallyscope.reducers 1.0

// One session write (the text and the file) for long manual validations.
TestCase {
    name: "SessionWrite"

    function timelinesOf(seconds) {
        var records = [];
        var start = Date.UTC(2017, 6, 18, 0, 0, 0);
        for (var i = 0; i < seconds; i++)
            records.push({ timestamp: start + i * 1000, "in": 1 + i % 3, out: i % 2 });
        var totalIn = 0;
        var totalOut = 0;
        records.forEach(function (r) { totalIn += r["in"]; totalOut += r.out; });
        return { "Door@Counting": { totalIn: totalIn, totalOut: totalOut, records: records } };
    }

    function median(values) {
        var sorted = values.slice().sort(function (a, b) { return a - b; });
        return sorted[Math.floor(sorted.length / 2)];
    }

    function test_write_data() {
        return [{ tag: "1 h, a count every second", seconds: 3600 },
                { tag: "8 h, a count every second", seconds: 8 * 3600 },
                { tag: "24 h, a count every second", seconds: 24 * 3600 }];
    }

    function test_write(data) {
        var recordings = [{ path: "/videos/door.mp4", size: 123456789, modified: 1500357518000 }];
        var timelines = timelinesOf(data.seconds);
        var key = "b".repeat(64);
        var texts = [];
        var saves = [];
        var bytes = 0;
        for (var run = 0; run < 7; run++) {
            var t0 = Date.now();
            var text = SessionFile.serialize(recordings, "Door@Counting", 1500357518000, timelines);
            var t1 = Date.now();
            compare(ValidationSession.save(key, text), "");
            var t2 = Date.now();
            texts.push(t1 - t0);
            saves.push(t2 - t1);
            bytes = text.length;
        }
        ValidationSession.remove(key);
        console.log(data.tag + ": " + bytes + " bytes; text (ms) " + texts.join(", ") + " median "
                    + median(texts) + "; file (ms) " + saves.join(", ") + " median " + median(saves)
                    + "; write median " + median(texts.map(function (t, i) { return t + saves[i]; })));
    }
}
