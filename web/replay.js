// Watching a replay on the page: ?replay=URL (this site's files only) or a replay file dropped on
// the page (handed over by index.html as ?dropped). The browser's own streams unpack it; the game
// plays it on a fresh game of its own and the bar at the top shows the frame. Loaded only with the
// game's build that holds the replay player.
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  var bar = document.createElement('div');
  bar.id = 'replay-bar';
  bar.setAttribute('role', 'status');
  bar.style.cssText = 'position:fixed;top:0;left:0;right:0;z-index:5;padding:3px 8px;font-size:12px;white-space:nowrap;overflow:hidden;' +
    'text-align:center;background:#1c2340cc;display:none;pointer-events:none';
  document.body.appendChild(bar);
  function say(text) {
    bar.textContent = text;
    bar.style.display = 'block';
  }
  function refuse(why) {
    window.vexaReplayRefused = why;
    say('This replay cannot be played: ' + why + '.');
  }

  var started = window.Module.vexaStarted;
  window.Module.vexaReplayShown = function (s) {
    window.vexaReplayState = s;
    var text = 'REPLAY · level ' + s.level + ' · frame ' + s.frame + ' / ' + s.frames;
    if (s.done) text += ' · ' + s.end.status + ', ' + s.end.crowd + ' runners';
    say(text);
  };

  // Gzip (as the game writes replays) or the JSON lines as they are, to text.
  function unpack(bytes) {
    if (bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b) {
      var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
      return new Response(stream).text().catch(function () {
        throw new Error('the file is damaged or cut short (it does not unpack)');
      });
    }
    if (bytes.length && bytes[0] === 0x7b) return Promise.resolve(new TextDecoder().decode(bytes));
    return Promise.reject(new Error('it is not a replay file'));
  }

  function play(bytes) {
    return unpack(bytes).then(function (text) {
      return started.then(function () {
        var M = window.Module;
        var size = M.lengthBytesUTF8(text);
        var at = M._malloc(size + 1);
        try {
          M.stringToUTF8(text, at, size + 1);
          var speed = params.has('speed') ? Number(params.get('speed')) : 1;
          if (!(speed >= 0)) speed = 1;
          var why = M.UTF8ToString(M._vexa_replay_load(at, size, params.has('force') ? 1 : 0, speed));
          if (why) throw new Error(why.replace('--force replays it', 'adding &force to the address plays it'));
          window.vexaReplayRefused = undefined;
        } finally {
          M._free(at);
        }
      });
    }).catch(function (e) {
      refuse(e.message);
    });
  }

  function fromUrl(address) {
    var url;
    try {
      url = new URL(address, location.href);
    } catch (e) {
      return Promise.resolve(refuse('"' + address + '" is not an address'));
    }
    // Another site's file could be anything; only this site's replays are fetched.
    if (url.origin !== location.origin)
      return Promise.resolve(refuse('it is on another site (' + url.origin + '); only replays from this site play here'));
    return fetch(url.href).then(function (r) {
      if (!r.ok) throw new Error('it could not be fetched (' + r.status + ' ' + r.statusText + ')');
      return r.arrayBuffer();
    }).then(function (data) {
      return play(new Uint8Array(data));
    }, function (e) {
      refuse(e.message);
    });
  }

  window.vexaReplayPage = {
    fromUrl: fromUrl,
    fromFile: function (file) {
      return file.arrayBuffer().then(function (data) { return play(new Uint8Array(data)); });
    }
  };
  if (params.has('replay')) {
    fromUrl(params.get('replay'));
  } else if (params.has('dropped')) {
    var kept = sessionStorage.getItem('vexa-dropped-replay');
    sessionStorage.removeItem('vexa-dropped-replay');
    if (kept === null) refuse('the dropped file is gone (it is kept only until the page opens it)');
    else play(Uint8Array.from(atob(kept), function (c) { return c.charCodeAt(0); }));
  }
})();
