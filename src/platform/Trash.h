#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace kestrova::platform {

// The program's one way to move a file to the desktop's trash. It only ever moves: it never deletes and
// never copies (where the item's filesystem has no trash, the move is refused and the item stays).
class Trash {
public:
    virtual ~Trash() = default;
    // Moves the item at `path` into the trash; a symbolic link moves as the link itself. Absent on
    // success, else the reason as the user reads it ("Permission denied", "Trashing on system internal
    // mounts is not supported").
    virtual std::optional<QString> moveToTrash(const QString& path) = 0;

    static std::shared_ptr<Trash> makeDefault();
};

} // namespace kestrova::platform
