// Both player types driven as the scene drives them, on a generated clip of
// 30 s: writing mrl, the states it goes through, mrl read back from libVLC,
// pause, togglePause, stop, seeking, volume and mute.
import QtQuick 2.0
import QtTest 1.2
import QmlAv 0.1

TestCase {
    id: testCase
    name: "Transport"

    readonly property int timeout: 60000
    readonly property string clip: mediaDir + "clip_long.mp4"

    // Each records the states it reports.
    Component {
        id: avPlayer
        AvPlayer {
            property var states: []
            onStateChanged: states.push(state)
        }
    }
    Component {
        id: avMediaListPlayer
        AvMediaListPlayer {
            property var states: []
            onStateChanged: states.push(state)
        }
    }

    function playerTypes() {
        return [{ tag: "AvPlayer", component: avPlayer },
                { tag: "AvMediaListPlayer", component: avMediaListPlayer }]
    }

    function makePlayer(data) {
        return createTemporaryObject(data.component, testCase)
    }

    function startPlaying(player) {
        player.mrl = clip
        tryCompare(player, "state", AvPlayer.Playing, timeout)
    }

    function test_mrlPlaysThroughOpening_data() { return playerTypes() }
    function test_mrlPlaysThroughOpening(data) {
        var player = makePlayer(data)
        var playingSeen = []
        player.mediaPlayerPlaying.connect(function() {
            playingSeen.push(player.playing && player.state === AvPlayer.Playing)
        })
        player.mrl = clip
        // libVLC's MRL of the media made from the address, at once.
        compare(player.mrl, clip)
        compare(player.playlist.itemCount, 1)
        // libVLC's state changes before its event reaches the GUI thread.
        tryCompare(playingSeen, "length", 1, timeout)
        verify(playingSeen[0])
        verify(player.playing)
        var opening = player.states.indexOf(AvPlayer.Opening)
        verify(opening >= 0, "states: " + player.states)
        verify(opening < player.states.indexOf(AvPlayer.Playing), "states: " + player.states)
        tryVerify(function() { return player.length > 29000 && player.time > 0 }, timeout)
    }

    function test_mrlReplacesThePlaylist_data() { return playerTypes() }
    function test_mrlReplacesThePlaylist(data) {
        var player = makePlayer(data)
        compare(player.playlist.add(mediaDir + "clip_1s.mp4"), 0)
        compare(player.playlist.add(mediaDir + "clip_2s.mp4"), 1)
        startPlaying(player)
        compare(player.playlist.itemCount, 1)
        compare(player.mediaDescription.mrl, clip)
    }

    function test_pauseIsIdempotentAndTogglePauseResumes_data() { return playerTypes() }
    function test_pauseIsIdempotentAndTogglePauseResumes(data) {
        var player = makePlayer(data)
        startPlaying(player)
        player.pause()
        tryCompare(player, "state", AvPlayer.Paused, timeout)
        verify(!player.playing)
        player.pause()
        // libVLC handles its commands in order: once the seek behind the
        // second pause shows, that pause has been handled too.
        player.time = 20000
        tryVerify(function() { return Math.abs(player.time - 20000) < 1500 }, timeout)
        compare(player.state, AvPlayer.Paused)
        player.togglePause()
        tryCompare(player, "state", AvPlayer.Playing, timeout)
        verify(player.playing)
        player.togglePause()
        tryCompare(player, "state", AvPlayer.Paused, timeout)
    }

    function test_stop_data() { return playerTypes() }
    function test_stop(data) {
        var player = makePlayer(data)
        startPlaying(player)
        player.stop()
        tryCompare(player, "state", AvPlayer.Stopped, timeout)
        verify(!player.playing)
        compare(player.time, 0)
        player.play()
        tryCompare(player, "state", AvPlayer.Playing, timeout)
    }

    function test_seekingByPositionAndTime_data() { return playerTypes() }
    function test_seekingByPositionAndTime(data) {
        var player = makePlayer(data)
        startPlaying(player)
        player.pause()
        tryCompare(player, "state", AvPlayer.Paused, timeout)
        player.position = 0.5
        tryVerify(function() { return Math.abs(player.time - 15000) < 1500 }, timeout)
        verify(Math.abs(player.position - 0.5) < 0.05)
        player.time = 6000.9
        tryVerify(function() { return Math.abs(player.time - 6000) < 1500 }, timeout)
        // Values no number can hold are not passed on.
        player.time = NaN
        player.position = Infinity
        compare(player.state, AvPlayer.Paused)
    }

    function test_volumeSignalsEveryWrite_data() { return playerTypes() }
    function test_volumeSignalsEveryWrite(data) {
        var player = makePlayer(data)
        startPlaying(player)
        var changes = 0
        player.volumeChanged.connect(function() { ++changes })
        player.volume = 150
        compare(changes, 1)
        tryCompare(player, "volume", 150, timeout)
        player.volume = 150
        compare(changes, 2)
        compare(player.audio.volume, 150)
    }

    function test_muteSignalsThroughTheAudioObject_data() { return playerTypes() }
    function test_muteSignalsThroughTheAudioObject(data) {
        var player = makePlayer(data)
        startPlaying(player)
        var changes = 0
        player.audio.muteChanged.connect(function() { ++changes })
        player.mute()
        player.mute()
        compare(changes, 2)
        tryCompare(player.audio, "mute", true, timeout)
        player.unMute()
        tryCompare(player.audio, "mute", false, timeout)
        player.toggleMute()
        tryCompare(player.audio, "mute", true, timeout)
        compare(changes, 4)
    }

    function test_missingMediaReportsError_data() { return playerTypes() }
    function test_missingMediaReportsError(data) {
        var player = makePlayer(data)
        var errors = 0
        player.mediaPlayerEncounteredError.connect(function() { ++errors })
        player.mrl = mediaDir + "missing.mp4"
        tryVerify(function() { return player.states.indexOf(AvPlayer.Error) >= 0 }, timeout)
        compare(errors, 1)
        verify(!player.playing)
    }
}
