// Parses a folder's file listing away from the GUI thread: a listing may hold a
// hundred thousand entries, whose JSON.parse alone would hold the window up.
// The entries go back in batches small enough to take in one step each.
var batchSize = 5000;

WorkerScript.onMessage = function(message) {
    var files;
    try {
        files = JSON.parse(message.text);
    } catch (e) {
        files = null;
    }
    if (!Array.isArray(files))
        files = [];
    var start = 0;
    do {
        var entries = [];
        var end = Math.min(files.length, start + batchSize);
        for (var i = start; i < end; ++i) {
            var entry = files[i] || {};
            entries.push({ "name": String(entry.name === undefined ? "" : entry.name),
                           "fileId": String(entry.fileId === undefined ? "" : entry.fileId) });
        }
        WorkerScript.sendMessage({ "listing": message.listing, "entries": entries });
        start = end;
    } while (start < files.length);
    files = null;
    gc();
};
