#pragma once
// The installer's file operations: copies that overwrite and retry once, folder trees copied with
// progress and a cancel check, deletions tried twice. "Normal attributes" on Linux: the owner may
// read and write the file, so that a later copy or deletion is not refused.
#include <filesystem>
#include <functional>

namespace marvo::setup {

void SetNormalAttributes(const std::filesystem::path& path);
// Copies a file (or a folder with all it holds) over the destination; when that fails, the
// destination is given normal attributes and the copy is tried once more. The destination gets
// normal attributes afterwards.
bool CopyOverwriting(const std::filesystem::path& from, const std::filesystem::path& to);
// Creates the folder and those above it, one level at a time, each with normal attributes.
bool CreateFolders(const std::filesystem::path& folder);
// Deletes a file or folder tree, given normal attributes first, tried twice.
bool DeleteTwice(const std::filesystem::path& path);

enum class TreeCopy { Done, Cancelled, Failed };
// Copies every entry of `from` into `to`: folders are created and copied in turn, files copied over
// (a file that cannot be copied is skipped). After each copied file `stepped` is called; when it
// answers false (the user cancelled) the copy stops as cancelled. A source folder that cannot be
// listed fails the copy.
TreeCopy CopyTree(const std::filesystem::path& from, const std::filesystem::path& to,
                  const std::function<bool()>& stepped);

}  // namespace marvo::setup
