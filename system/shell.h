#pragma once

#include <QString>
#include <QStringList>

// Path and folder helpers that behave like the shell commands they are named
// after. Problems are reported as warning lines worded like the shell's
// ("rm: ...", "mkdir: ...") plus a false or neutral result; nothing throws.
// They keep no state and may be called from any thread.
//
// They live in a namespace because the C library already declares mkdir,
// basename and dirname.
namespace Shell {

// Normalised absolute local path of a path or URL text ("file:", "qrc:" and
// network paths are understood). Windows drive paths keep no leading "/".
QString realpathStrip(const QString &path);

// realpathStrip of `base` and `sub` joined with one "/".
QString realpathJoin(const QString &base, const QString &sub);

// Directory part: "." for a bare name, "/" for a name below the root.
QString dirname(const QString &path);

// Last component; "/" for the root.
QString basename(const QString &path);

// The process's current working directory.
QString pwd();

// Breadth-first listing below `root` of the entries whose names match the
// wildcard `nameFilter` (case-insensitive; empty matches everything). Result
// paths start with `root` as the caller spelled it.
QStringList find(const QString &root, const QString &nameFilter);

// Creates `path`; `options` may be "-p" (create parents, an existing folder
// is fine).
bool mkdir(const QString &options, const QString &path);

// Removes the entries matching the last component of `path` (a wildcard
// pattern) in its folder. Never touches the root or a standard location.
bool rm(const QString &path, bool recursive = false, bool verbose = false, bool force = false);

} // namespace Shell
