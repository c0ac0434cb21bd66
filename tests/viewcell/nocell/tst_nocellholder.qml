import QtQuick 2.0
import QtTest 1.2
import Tallyscope.store 1.0
import Tallyscope.system 1.0

// Under the "nocell" file selector the holder is an empty item.
TestCase {
    name: "MainViewCellWithoutCell"

    MainViewCell {
        id: holder
    }

    function test_emptyHolder() {
        compare(holder.children.length, 0);
        compare(holder.data.length, 0);
        verify(holder.viewcell === undefined);
        verify(ObjectStore.viewCell === null);
    }
}
