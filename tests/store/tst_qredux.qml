import QtQuick 2.0
import QtTest 1.2
import QRedux 1.0
import "qrc:///QRedux/qredux.js" as DirectQRedux

// The store glue: change sets, mirroring into a provider, merge, combinators.
TestCase {
    name: "QRedux"

    QtObject {
        id: provider
        property int count: 0
        property var list: []
        property var plain: ({})
        property string title: ""
        property QtObject nested: QtObject {
            property int a: 0
            property int b: 0
        }
    }

    SignalSpy { id: countSpy; target: provider; signalName: "countChanged" }
    SignalSpy { id: listSpy; target: provider; signalName: "listChanged" }
    SignalSpy { id: titleSpy; target: provider; signalName: "titleChanged" }
    SignalSpy { id: nestedASpy; target: provider.nested; signalName: "aChanged" }
    SignalSpy { id: nestedBSpy; target: provider.nested; signalName: "bChanged" }

    function makeStore(initial) {
        var reducer = function (state, action) {
            if (state === undefined)
                return initial;
            if (action.type === "set")
                return action.state;
            if (action.type === "throw")
                throw new Error("reducer failed");
            return state;
        };
        return QRedux.createStore(reducer, QRedux.applyMiddleware(QRedux.syncMiddleware(provider)));
    }

    function init() {
        provider.count = 0;
        provider.list = [];
        provider.plain = {};
        provider.title = "";
        provider.nested.a = 0;
        provider.nested.b = 0;
        [countSpy, listSpy, titleSpy, nestedASpy, nestedBSpy].forEach(function (s) { s.clear(); });
    }

    function test_bothImportsGiveTheSameFunctions() {
        compare(typeof QRedux.createStore, "function");
        compare(typeof QRedux.update, "function");
        compare(QRedux.merge, DirectQRedux.merge);
        compare(QRedux.diff, DirectQRedux.diff);
    }

    function test_diff_data() {
        var shared = { x: 1 };
        return [
            { tag: "same value", v1: 1, v2: 1, expected: undefined },
            { tag: "same object", v1: shared, v2: shared, expected: undefined },
            { tag: "changed number", v1: 1, v2: 2, expected: 2 },
            { tag: "equal copies give an empty change set", v1: { a: 1 }, v2: { a: 1 }, expected: {} },
            { tag: "only changed keys", v1: { a: 1, b: { c: 1, d: 2 } }, v2: { a: 1, b: { c: 1, d: 3 } },
              expected: { b: { d: 3 } } },
            { tag: "keys only in v1 are not reported", v1: { a: 1, gone: 2 }, v2: { a: 1 }, expected: {} },
            { tag: "arrays are replaced whole", v1: [1, 2], v2: [1, 2], expected: [1, 2] },
            { tag: "object to null", v1: { a: 1 }, v2: null, expected: null }
        ];
    }

    function test_diff(data) {
        compare(QRedux.diff(data.v1, data.v2), data.expected);
    }

    function test_unchangedStateWritesNothing() {
        var store = makeStore({});
        store.dispatch({ type: "set", state: { count: 3, title: "x", list: [1] } });
        compare(provider.count, 3);
        countSpy.clear(); listSpy.clear(); titleSpy.clear();
        store.dispatch({ type: "noop" });
        compare(countSpy.count, 0);
        compare(listSpy.count, 0);
        compare(titleSpy.count, 0);
    }

    function test_defaultsStayUntilTheFirstChange() {
        var store = makeStore({ count: 7, title: "initial" });
        // The library's own initialising action never passes the chain.
        compare(provider.count, 0);
        compare(provider.title, "");
        store.dispatch({ type: "noop" });
        compare(provider.count, 0);
    }

    function test_equalNewArrayIsStillWritten() {
        var store = makeStore({ list: [1, 2] });
        store.dispatch({ type: "set", state: { list: [1, 2] } });
        listSpy.clear();
        store.dispatch({ type: "set", state: { list: [1, 2] } });
        compare(listSpy.count, 1);
        compare(provider.list, [1, 2]);
    }

    function test_nestedObjectsReceiveOnlyChangedKeys() {
        var store = makeStore({ nested: { a: 1, b: 2 }, plain: { p: 1, q: 2 } });
        store.dispatch({ type: "set", state: { nested: { a: 1, b: 2 }, plain: { p: 1, q: 2 } } });
        nestedASpy.clear(); nestedBSpy.clear();
        store.dispatch({ type: "set", state: { nested: { a: 1, b: 5 }, plain: { p: 1, q: 3 } } });
        // A QML object is patched key by key...
        compare(nestedASpy.count, 0);
        compare(nestedBSpy.count, 1);
        compare(provider.nested.b, 5);
        // ...while a plain object property gets the whole new object: the
        // change set alone would drop the keys that kept their values.
        compare(provider.plain, { p: 1, q: 3 });
    }

    function test_undeclaredAndRemovedKeysAreIgnored() {
        var store = makeStore({ count: 1, privateKey: 1 });
        store.dispatch({ type: "set", state: { count: 2, privateKey: 2, title: "t" } });
        verify(!provider.hasOwnProperty("privateKey"));
        compare(provider.title, "t");
        store.dispatch({ type: "set", state: { count: 3 } });
        compare(provider.title, "t");
        compare(provider.count, 3);
    }

    function test_failedReducerLeavesTheMirror() {
        var store = makeStore({ count: 1 });
        store.dispatch({ type: "set", state: { count: 2 } });
        var thrown = false;
        try {
            store.dispatch({ type: "throw" });
        } catch (e) {
            thrown = true;
        }
        verify(thrown);
        compare(provider.count, 2);
        compare(store.getState().count, 2);
    }

    function test_patchSkipsUndefined() {
        compare(QRedux.patch(provider, undefined), provider);
        compare(QRedux.patch(undefined, { count: 1 }), undefined);
    }

    function test_mergeCopiesDeeply() {
        var source = { a: [{ b: 1 }], o: { p: { q: 1 } }, n: 5 };
        var copy = QRedux.merge({}, source);
        compare(copy, source);
        verify(copy.a !== source.a);
        verify(copy.a[0] !== source.a[0]);
        verify(copy.o.p !== source.o.p);
        compare(QRedux.merge({}, { a: null }), { a: {} });
        // An existing object is merged into, not replaced; null leaves it.
        compare(QRedux.merge({ o: { x: 1 } }, { o: { y: 2 } }, null, undefined, { o: null }),
                { o: { x: 1, y: 2 } });
    }

    function test_reducerCombinators() {
        var mapped = QRedux.mapReducers({ inc: function (s, a) { return s + a.by; } });
        compare(mapped(1, { type: "inc", by: 2 }), 3);
        compare(mapped(1, { type: "toString", by: 2 }), 1);
        var chained = QRedux.chainReducers([mapped, function (s) { return s * 10; }]);
        compare(chained(1, { type: "inc", by: 1 }), 20);
    }

    function test_updateIsImmutabilityHelper() {
        var state = { list: [1, 2], o: { a: 1 } };
        var next = QRedux.update(state, { list: { $push: [3] }, o: { a: { $set: 2 } } });
        compare(next, { list: [1, 2, 3], o: { a: 2 } });
        compare(state, { list: [1, 2], o: { a: 1 } });
    }

    QtObject {
        id: proxy
        property var received: []
        signal ping(int a, string b)
        onPing: received.push([a, b])
    }

    function test_signalProxyCallsTheSameNamedSignal() {
        var reducer = function (state, action) { return state || {}; };
        var store = QRedux.createStore(reducer, QRedux.applyMiddleware(QRedux.signalProxyMiddleware(proxy)));
        proxy.received = [];
        store.dispatch({ type: "ping", arguments: [4, "x"] });
        store.dispatch({ type: "pong", arguments: [1] });
        compare(proxy.received.length, 1);
        compare(proxy.received[0], [4, "x"]);
    }
}
