// The player's data folder, kept in IndexedDB. The stored layout is the toolchain's IDBFS layout
// (a database named after the folder, version 21, store "FILE_DATA", one entry per path holding
// timestamp, mode and contents), so profiles saved by earlier builds load. The copying is ours so
// that one odd entry never stops it, a newer database is only read, and every copy reports whether
// it was kept.
mergeInto(LibraryManager.library, {
  $VexaStorage__deps: ['$FS', '$PATH'],
  $VexaStorage: {
    VERSION: 21,
    STORE: 'FILE_DATA',
    folder: '',
    db: null,
    // Why nothing may be written (a newer version owns the database); empty when writable.
    readOnly: '',
    busy: false,
    again: false,
    // Entries met at start that are not ours to change or remove.
    skipped: {},

    warn: function(text) { console.warn('vexa: storage: ' + text); },

    bytesOf: function(contents) {
      if (contents instanceof Uint8Array) return contents;
      if (contents instanceof ArrayBuffer) return new Uint8Array(contents);
      if (ArrayBuffer.isView(contents)) return new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength);
      if (Array.isArray(contents) && contents.every(function(b) { return (b & 255) === b; })) return new Uint8Array(contents);
      return null;
    },

    timeOf: function(entry) {
      var t = entry.timestamp;
      return t instanceof Date && isFinite(t.getTime()) ? t.getTime() : NaN;
    },

    // One stored entry into the folder in memory. Entries with bytes become regular files whatever
    // their metadata says (the next copy stores them with sound metadata); the rest are skipped.
    restore: function(key, entry) {
      var S = VexaStorage;
      var skip = function(why) {
        S.skipped[key] = true;
        S.warn('skipped the stored entry ' + JSON.stringify(String(key)) + ' (' + why + ')');
      };
      try {
        if (typeof key !== 'string' || key.indexOf(S.folder + '/') !== 0 || PATH.normalize(key) !== key)
          return skip('not a file of ' + S.folder);
        if (!entry || typeof entry !== 'object') return skip('not an entry');
        var bytes = S.bytesOf(entry.contents);
        var time = S.timeOf(entry);
        if (!bytes) {
          if (typeof entry.mode !== 'number' || !FS.isDir(entry.mode)) return skip('no contents');
          FS.mkdirTree(key);
        } else {
          FS.mkdirTree(PATH.dirname(key));
          FS.writeFile(key, bytes);
          if (typeof entry.mode !== 'number' || !FS.isFile(entry.mode) || isNaN(time))
            S.warn(key + ' was stored with odd metadata; kept its contents as a regular file');
        }
        if (!isNaN(time)) FS.utime(key, time, time);
      } catch (e) {
        skip(e && e.message || String(e));
      }
    },

    // Every file and folder under the folder, with its bytes read now.
    snapshot: function() {
      var out = {};
      var walk = function(dir) {
        FS.readdir(dir).forEach(function(name) {
          if (name === '.' || name === '..') return;
          var path = PATH.join2(dir, name);
          var st = FS.stat(path);
          if (FS.isDir(st.mode)) {
            out[path] = {timestamp: new Date(st.mtime.getTime()), mode: st.mode};
            walk(path);
          } else if (FS.isFile(st.mode)) {
            out[path] = {timestamp: new Date(st.mtime.getTime()), mode: st.mode, contents: FS.readFile(path)};
          }
        });
      };
      walk(VexaStorage.folder);
      return out;
    },

    same: function(stored, local) {
      var S = VexaStorage;
      if (!stored || stored.mode !== local.mode || isNaN(S.timeOf(stored))) return false;
      var a = S.bytesOf(stored.contents), b = local.contents;
      if (!b) return !a;
      if (!a || a.length !== b.length) return false;
      for (var i = 0; i < a.length; ++i)
        if (a[i] !== b[i]) return false;
      return true;
    },

    // Copies the folder as it is now into the database: one transaction, kept whole or not at all.
    copy: function(done) {
      var S = VexaStorage;
      if (S.readOnly) return done(S.readOnly);
      if (!S.db) return done('IndexedDB is not available');
      var local, tx;
      try {
        local = S.snapshot();
        tx = S.db.transaction([S.STORE], 'readwrite');
      } catch (e) {
        return done(e && e.message || String(e));
      }
      var settled = false;
      var finish = function(error) {
        if (settled) return;
        settled = true;
        done(error);
      };
      tx.oncomplete = function() { finish(''); };
      tx.onabort = function() { finish(tx.error ? tx.error.name + ': ' + tx.error.message : 'the copy was aborted'); };
      tx.onerror = function(e) { e.preventDefault(); };
      var store = tx.objectStore(S.STORE);
      var stored = {};
      var cursor = store.openCursor();
      cursor.onsuccess = function() {
        try {
          var c = cursor.result;
          if (c) {
            stored[c.key] = c.value;
            c.continue();
            return;
          }
          Object.keys(local).forEach(function(path) {
            if (!S.same(stored[path], local[path])) store.put(local[path], path);
          });
          Object.keys(stored).forEach(function(key) {
            if (typeof key === 'string' && key.indexOf(S.folder + '/') === 0 && !local[key] && !S.skipped[key])
              store.delete(key);
          });
        } catch (e) {
          S.warn('copy stopped: ' + (e && e.message || e));
          try { tx.abort(); } catch (ignored) {}
        }
      };
    },

    opened: function(db, readOnly) {
      var S = VexaStorage;
      S.db = db;
      S.readOnly = readOnly;
      // A newer version of the game opening the database in another tab takes it over.
      db.onversionchange = function() {
        db.close();
        S.db = null;
        S.readOnly = 'a newer version of the game took over the storage in another tab';
      };
      db.onclose = function() {
        S.db = null;
      };
    },

    // Reads every stored entry into the folder; done(ok) once, ok false when nothing could be read.
    load: function(done) {
      var S = VexaStorage;
      var db = S.db;
      if (!db.objectStoreNames.contains(S.STORE)) return done(true);
      var tx, cursor;
      try {
        tx = db.transaction([S.STORE], 'readonly');
        cursor = tx.objectStore(S.STORE).openCursor();
      } catch (e) {
        S.warn('cannot read the stored files: ' + (e && e.message || e));
        return done(false);
      }
      tx.oncomplete = function() { done(true); };
      tx.onabort = function() { done(false); };
      tx.onerror = function(e) { e.preventDefault(); };
      cursor.onsuccess = function() {
        var c = cursor.result;
        if (!c) return;
        S.restore(c.key, c.value);
        c.continue();
      };
    },
  },

  vx_web_storage_mount__deps: ['$VexaStorage'],
  vx_web_storage_mount: function(folderPtr) {
    var S = VexaStorage;
    S.folder = UTF8ToString(folderPtr);
    var reported = false;
    var finish = function(ok) {
      if (reported) return;
      reported = true;
      Module['_vx_web_mounted'](ok ? 1 : 0);
    };
    var unavailable = function(why) {
      S.warn('IndexedDB is not available (' + why + ')');
      finish(false);
    };
    var req;
    try {
      FS.mkdirTree(S.folder);
      req = indexedDB.open(S.folder, S.VERSION);
    } catch (e) {
      return unavailable(e && e.message || String(e));
    }
    req.onupgradeneeded = function() {
      var db = req.result;
      var store = db.objectStoreNames.contains(S.STORE) ? req.transaction.objectStore(S.STORE)
                                                         : db.createObjectStore(S.STORE);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
    };
    req.onsuccess = function() {
      S.opened(req.result, '');
      S.load(finish);
    };
    req.onerror = function(e) {
      e.preventDefault();
      if (!req.error || req.error.name !== 'VersionError') return unavailable(req.error ? req.error.message : 'refused');
      // A newer version of the game made this database: read what it holds, write nothing.
      var newer = indexedDB.open(S.folder);
      newer.onsuccess = function() {
        var db = newer.result;
        S.warn('the database has version ' + db.version + ', newer than this version writes (' + S.VERSION +
               '); reading it and saving nothing');
        S.opened(db, 'a newer version of the game keeps its data here');
        S.load(finish);
      };
      newer.onerror = function(e2) {
        e2.preventDefault();
        unavailable(newer.error ? newer.error.message : 'refused');
      };
    };
  },

  // Copies the folder into IndexedDB, one copy at a time: a copy asked for while one runs follows it.
  vx_web_storage_sync__deps: ['$VexaStorage'],
  vx_web_storage_sync: function() {
    var S = VexaStorage;
    if (S.busy) {
      S.again = true;
      return;
    }
    var run = function() {
      S.busy = true;
      S.again = false;
      S.copy(function(error) {
        if (error) S.warn('saving to IndexedDB failed: ' + error);
        var stack = stackSave();
        try {
          Module['_vx_web_synced'](allocateUTF8OnStack(error));
        } finally {
          stackRestore(stack);
          if (S.again) run();
          else S.busy = false;
        }
      });
    };
    run();
  },
});
