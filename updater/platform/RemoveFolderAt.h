#pragma once
// Removing a folder by path follows any link that someone puts in place of a
// level while the removal runs. This removal goes one level at a time from an
// open folder: every folder is opened with O_NOFOLLOW and its entries removed
// relative to it, and a link inside is removed as a link, never followed.

namespace Platform {

// Removes the folder `name` in the open folder `dirFd` (AT_FDCWD: the current
// folder) with all it holds. False when `name` is not a folder (a link to one
// included, which is left alone) or something in it could not be removed;
// true when the folder is gone, also when it was gone already.
bool removeFolderAt(int dirFd, const char* name);

} // namespace Platform
