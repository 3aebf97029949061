// The program's read of standard input in the page, a read that can wait (a --js-library).
//
// A read of descriptor 0 asks the page (Module.readStdin), which answers at once with the bytes it
// has or the end of input, or later, once the learner types a line; Asyncify suspends the program
// in the read meanwhile. Every other descriptor is read as the stock fd_read reads it.
mergeInto(LibraryManager.library, {
  fd_read__deps: ['$SYSCALLS', '$Asyncify', '$FS'],
  fd_read: function(fd, iov, iovcnt, pnum) {
    if (fd !== 0 || !Module['readStdin']) {
      // As the stock one, a failure of the file system included (a folder read: EISDIR).
      try {
        var stream = SYSCALLS.getStreamFromFD(fd);
        HEAP32[pnum >> 2] = SYSCALLS.doReadv(stream, iov, iovcnt);
        return 0;
      } catch (e) {
        if (!(e instanceof FS.ErrnoError)) {
          throw e;
        }
        return e.errno;
      }
    }
    // The C library reads into two buffers, the first often of length 0: all of them are filled,
    // or the bytes put in the first alone would be lost.
    var room = 0;
    for (var i = 0; i < iovcnt; i++) {
      room += HEAPU32[(iov + i * 8 + 4) >> 2];
    }
    // On the way back into a suspended read, handleSleep returns without calling this again.
    return Asyncify.handleSleep(function(wakeUp) {
      Module['readStdin'](room, function(bytes) {  // bytes: at most room of them; none: the end
        var done = 0;
        for (var i = 0; i < iovcnt && done < bytes.length; i++) {
          var part = bytes.subarray(done, done + HEAPU32[(iov + i * 8 + 4) >> 2]);
          HEAPU8.set(part, HEAPU32[(iov + i * 8) >> 2]);
          done += part.length;
        }
        HEAP32[pnum >> 2] = done;
        wakeUp(0);
      });
    });
  },
});
