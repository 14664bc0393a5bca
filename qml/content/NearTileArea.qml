import QtQuick 2.2

// The area of a flow of same-sized tiles, as tall as all their rows, in which
// only the tiles from a screen above to a screen below the view exist: a
// folder may hold a hundred thousand entries. Tiles fill rows, so the area's
// height and each tile's place follow from the count and the index alone.
// The tiles' Repeater is declared inside the area, over `nearModel`, and
// places each tile with xOf() and yOf() of its "tileIndex".
Item {
    id: area

    property int count: 0
    property int tileWidth: 0
    property int tileHeight: 0
    property int spacing: 0
    // The rows of tiles [from, to) for nearModel: objects with "tileIndex"
    // and the roles the tiles read.
    property var rowsOf: function(from, to) { return []; }
    // Whether the view shows anything: no tile exists while it is hidden.
    property bool shown: true
    // The view's top in this area's coordinates, and its height.
    property real viewTop: 0
    property real viewHeight: 0

    // The indexes of the tiles that exist: [nearFirst, nearEnd).
    property int nearFirst: 0
    property int nearEnd: 0
    property ListModel nearModel: ListModel {}

    readonly property int perRow: Math.max(1, Math.floor((width + spacing) / (tileWidth + spacing)))

    function xOf(index) { return (index % perRow) * (tileWidth + spacing); }
    function yOf(index) { return Math.floor(index / perRow) * (tileHeight + spacing); }

    height: count === 0 ? 0 : Math.ceil(count / perRow) * (tileHeight + spacing) - spacing

    // Drops every tile; update() makes those near the view again.
    function reset() {
        nearModel.clear();
        nearFirst = nearEnd = 0;
    }

    // Tiles near the view exist, the others go; rows are added and removed at
    // the ends as the view moves.
    function update() {
        var first = 0;
        var end = 0;
        var visibleFirst = 0;
        var visibleEnd = 0;
        if (shown && count > 0 && width > 0) {
            var rowHeight = tileHeight + spacing;
            // The row at height y, and the rows down to and with it (none
            // when y is above the area).
            var rowOf = function(y) { return Math.max(0, Math.floor(y / rowHeight)); };
            var rowsTo = function(y) { return y < 0 ? 0 : Math.floor(y / rowHeight) + 1; };
            var clampTile = function(row) { return Math.min(count, row * perRow); };
            first = clampTile(rowOf(viewTop - viewHeight));
            end = clampTile(rowsTo(viewTop + 2 * viewHeight));
            visibleFirst = clampTile(rowOf(viewTop));
            visibleEnd = clampTile(rowsTo(viewTop + viewHeight));
        }
        if (first === nearFirst && end === nearEnd)
            return;
        if (first >= end || first >= nearEnd || end <= nearFirst) {
            // A new stretch: the tiles on screen are made last, as the image
            // loader starts the newest requests first.
            nearModel.clear();
            if (first < end) {
                nearModel.append(rowsOf(first, visibleFirst).concat(rowsOf(visibleEnd, end)));
                nearModel.insert(visibleFirst - first, rowsOf(visibleFirst, visibleEnd));
            }
        } else {
            if (end < nearEnd)
                nearModel.remove(end - nearFirst, nearEnd - end);
            if (first > nearFirst)
                nearModel.remove(0, first - nearFirst);
            if (first < nearFirst)
                nearModel.insert(0, rowsOf(first, nearFirst));
            if (end > nearEnd)
                nearModel.append(rowsOf(nearEnd, end));
        }
        nearFirst = first;
        nearEnd = end;
    }

    // A move of the area changes viewTop.
    onWidthChanged: update()
    onCountChanged: update()
    onShownChanged: update()
    onViewTopChanged: update()
    onViewHeightChanged: update()
}
