// The QmlAv 0.1 module as a scene sees it: the creatable types, the
// uncreatable ones with their reasons, the enum values and the typed
// properties that tie a player to a surface.
import QtQuick 2.0
import QtTest 1.2
import QmlAv 0.1

TestCase {
    id: testCase
    name: "Registration"

    function create(text) {
        return Qt.createQmlObject("import QmlAv 0.1; " + text, testCase, "inline")
    }

    function test_creatable_data() {
        return [
            { tag: "AvPlayer", type: "AvPlayer" },
            { tag: "AvMediaListPlayer", type: "AvMediaListPlayer" },
            { tag: "AvVideoSurface", type: "AvVideoSurface" },
        ]
    }

    function test_creatable(data) {
        var object = create(data.type + " {}")
        verify(object !== null)
        object.destroy()
    }

    function test_uncreatable_data() {
        return [
            { tag: "QmlAvVideoSource" }, { tag: "AvInput" }, { tag: "AvVideo" },
            { tag: "AvAudio" }, { tag: "AvSubtitle" }, { tag: "AvPlaylist" },
            { tag: "AvMarquee" }, { tag: "AvLogo" }, { tag: "AvDeinterlace" },
            { tag: "AvMediaDesc" },
        ]
    }

    function test_uncreatable(data) {
        var message = ""
        try {
            create(data.tag + " {}")
        } catch (e) {
            message = e.qmlErrors[0].message
        }
        compare(message, data.tag + " cannot be instantiated directly")
    }

    function test_stateValues_data() {
        var names = ["NothingSpecial", "Opening", "Buffering", "Playing", "Paused", "Stopped",
                     "Ended", "Error"]
        var rows = []
        for (var i = 0; i < names.length; ++i)
            rows.push({ tag: names[i], value: i })
        return rows
    }

    function test_stateValues(data) {
        compare(AvPlayer[data.tag], data.value)
        compare(AvMediaListPlayer[data.tag], data.value)
    }

    function test_subObjectEnums() {
        compare(AvPlaylist.Single, 0)
        compare(AvPlaylist.Normal, 1)
        compare(AvPlaylist.Loop, 2)
        compare(AvSubtitle.Subrip, 1)
        compare(AvSubtitle.Vtt, 18)
        compare(AvVideoSurface.Stretch, 0)
        compare(AvVideoSurface.PreserveAspectFit, 1)
        compare(AvVideoSurface.PreserveAspectCrop, 2)
    }

    function test_newPlayerReadsItsStartValues() {
        var player = create("AvPlayer {}")
        compare(player.state, AvPlayer.NothingSpecial)
        verify(player.state !== AvPlayer.Error)
        compare(player.playing, false)
        compare(player.mrl, "")
        compare(player.playlist.mode, AvPlaylist.Normal)
        compare(player.playlist.itemCount, 0)
        verify(player.vlcVersion.length > 0)
        player.destroy()
    }

    function test_subObjectsAreConstantProperties() {
        var player = create("AvPlayer {}")
        var objects = ["input", "video", "audio", "subtitle", "playlist", "mediaDescription"]
        for (var i = 0; i < objects.length; ++i) {
            verify(player[objects[i]] !== null, objects[i])
            verify(player[objects[i]] === player[objects[i]], objects[i])
        }
        verify(player.video.marquee !== null)
        verify(player.video.logo !== null)
        verify(player.video.deinterlace !== null)
        player.destroy()
    }

    function test_surfaceTakesEitherPlayerAsItsSource_data() {
        return [{ tag: "AvPlayer" }, { tag: "AvMediaListPlayer" }]
    }

    function test_surfaceTakesEitherPlayerAsItsSource(data) {
        var scene = create("import QtQuick 2.0; Item { property alias player: p; " +
                           "property alias surface: s; " + data.tag + " { id: p } " +
                           "AvVideoSurface { id: s; source: p } }")
        compare(scene.surface.source, scene.player)
        scene.surface.source = null
        compare(scene.surface.source, null)
        scene.destroy()
    }

    function test_mediaListPlayerHasItsListSignals() {
        var player = create("AvMediaListPlayer {}")
        var signalNames = ["mediaListItemAdded", "mediaListWillAddItem", "mediaListItemDeleted",
                           "mediaListWillDeleteItem", "mediaListPlayerPlayed",
                           "mediaListPlayerNextItemSet", "mediaListPlayerStopped",
                           "mediaPlayerPlaying", "stateChanged"]
        for (var i = 0; i < signalNames.length; ++i)
            verify(typeof player[signalNames[i]] === "function", signalNames[i])
        player.destroy()
    }
}
