#pragma once

#include "platform/Trash.h"

namespace kestrova::platform::linux_ {

// GIO's g_file_trash: the freedesktop trash the desktops use ($XDG_DATA_HOME/Trash, or a volume's own
// .Trash-$uid). GIO refuses where no trash can hold the item (tmpfs and other system mounts).
class GioTrash final : public Trash {
public:
    std::optional<QString> moveToTrash(const QString& path) override;
};

} // namespace kestrova::platform::linux_
