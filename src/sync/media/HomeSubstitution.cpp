/*
 * Swaps another user's home at the front of a path for this one, working on the path's pieces; the
 * one-argument form only supplies QDir::homePath().
 */
#include "sync/media/HomeSubstitution.h"

#include "sync/mirror/PathContainment.h"

#include <QDir>
#include <QStringList>

namespace orvelo {

std::optional<QString> homeSubstituted(const QString& path) { return homeSubstituted(path, QDir::homePath()); }

std::optional<QString> homeSubstituted(const QString& path, const QString& home) {
    // "/Users/op1/a.mov" splits into "", "Users", "op1", "a.mov".
    const QStringList pieces = path.split(QLatin1Char('/'));
    if (pieces.size() <= 3 || !pieces[0].isEmpty()) return std::nullopt;
    if (pieces[1] != QLatin1String("Users") && pieces[1] != QLatin1String("home")) return std::nullopt;
    const QString otherHome = QLatin1Char('/') + pieces[1] + QLatin1Char('/') + pieces[2];
    if (otherHome == home) return std::nullopt;
    // The rest keeps its leading slash: with home "/home/op2", "/Users/op1/a.mov" loses 10
    // characters and becomes "/home/op2/a.mov".
    const QString moved = home + path.mid(otherHome.size());
    if (!isBelowFolder(moved, home)) return std::nullopt;
    return moved;
}

}  // namespace orvelo
