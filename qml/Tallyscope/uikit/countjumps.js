.pragma library

// Searches over a camera timeline's records (sorted by sequence number) for
// the seconds in which the camera counted anyone in or out; the zero padding
// records do not count. Both return -1 when there is none.

function counted(record) {
    return record["in"] + record.out > 0;
}

// The index of the first record whose seqNum is greater than `seqNum`.
function firstAfter(records, seqNum) {
    var low = 0;
    var high = records.length;
    while (low < high) {
        var middle = (low + high) >> 1;
        if (records[middle].seqNum > seqNum)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

function nextCounted(records, seqNum) {
    if (!records)
        return -1;
    for (var i = firstAfter(records, seqNum); i < records.length; i++) {
        if (counted(records[i]))
            return records[i].seqNum;
    }
    return -1;
}

function previousCounted(records, seqNum) {
    if (!records)
        return -1;
    for (var i = firstAfter(records, seqNum - 1) - 1; i >= 0; i--) {
        if (counted(records[i]))
            return records[i].seqNum;
    }
    return -1;
}
