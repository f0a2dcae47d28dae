/* Preloaded into Wine's processes for one test run: reads of the file named
 * by QUORVIK_FAIL_READS_OF fail with EIO from offset 131072 on, the way a
 * failing disk would. Wine turns that into a ReadFile that returns FALSE,
 * which nothing in Wine's own API can produce on demand. Built for i386 and
 * x86-64 and found through $LIB, so each of Wine's processes gets its own.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#define FAIL_FROM 131072

static int IsFailingFile(int fd) {
  const char* path = getenv("QUORVIK_FAIL_READS_OF");
  struct stat opened, named;
  if (path == NULL || *path == '\0') return 0;
  if (fstat(fd, &opened) != 0 || stat(path, &named) != 0) return 0;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

/* Bytes that may still be read at offset, or -1 with errno set. */
static ssize_t Allowed(int fd, off64_t offset, size_t count) {
  if (!IsFailingFile(fd)) return (ssize_t)count;
  if (offset >= FAIL_FROM) {
    errno = EIO;
    return -1;
  }
  if ((off64_t)count > FAIL_FROM - offset) count = (size_t)(FAIL_FROM - offset);
  return (ssize_t)count;
}

ssize_t read(int fd, void* buf, size_t count) {
  static ssize_t (*real)(int, void*, size_t);
  if (real == NULL) real = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  ssize_t allowed = Allowed(fd, lseek64(fd, 0, SEEK_CUR), count);
  if (allowed < 0) return -1;
  return real(fd, buf, (size_t)allowed);
}

ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
  static ssize_t (*real)(int, void*, size_t, off_t);
  if (real == NULL) real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread");
  ssize_t allowed = Allowed(fd, offset, count);
  if (allowed < 0) return -1;
  return real(fd, buf, (size_t)allowed, offset);
}

ssize_t pread64(int fd, void* buf, size_t count, off64_t offset) {
  static ssize_t (*real)(int, void*, size_t, off64_t);
  if (real == NULL) real = (ssize_t(*)(int, void*, size_t, off64_t))dlsym(RTLD_NEXT, "pread64");
  ssize_t allowed = Allowed(fd, offset, count);
  if (allowed < 0) return -1;
  return real(fd, buf, (size_t)allowed, offset);
}
