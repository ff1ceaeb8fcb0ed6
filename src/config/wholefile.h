// Files that are rewritten whole. The new content is written to a temp file
// in the same folder, flushed to the disk and renamed over the old file, so
// that at every moment the file holds either all of its old content or all
// of its new content: a kill at any point, a full disk or any failed write
// leaves the old file as it was. A file reached through a symbolic link is
// rewritten where the link leads, so that the link stays a link.
#pragma once

#include <string>

#include "win/crt.h"

// Flushes what the kernel holds of the file at `path` to the disk, then of
// the folder it lies in, so that the file and its name there survive a power
// cut; false when either could not be flushed.
bool SyncToDisk(const char *path);

class WholeFileRewrite {
public:
    // Starts a rewrite of `path` through `temp`, a name in the same folder
    // (in the folder of the file a symbolic link leads to, for a link),
    // opened with the stream mode `mode` ("w" text, "wb" untranslated). An
    // existing file that may not be written, and a symbolic link that leads
    // nowhere, are not replaced: out() is then null and Refused() true.
    // out() is also null when the temp file cannot be made.
    WholeFileRewrite(const char *path, const char *temp, const char *mode);
    // A rewrite that was not committed removes its temp file.
    ~WholeFileRewrite();
    WholeFileRewrite(const WholeFileRewrite &) = delete;
    WholeFileRewrite &operator=(const WholeFileRewrite &) = delete;

    crt::FILE *out() const { return out_; }
    bool Refused() const { return refused_; }
    // Puts the new content in place: true when every write, the flush to the
    // disk and the rename worked; otherwise the old file is as it was.
    bool Commit();

private:
    std::string path_;
    std::string temp_;
    crt::FILE *out_ = nullptr;
    bool refused_ = false;
    bool made_ = false;
    bool done_ = false;
};
