/*
 * Describes the program's sections in one static table and builds the lookups, orderings and
 * search on top of it. An item's value() is the index of its table row, so the rows must follow
 * the order of the cases. There are two orders: allCases() follows the table, while sidebarOrder()
 * regroups the same items by Group, and step() and matching() work on that second one. Nothing
 * changes once the table is built, so calls do not influence one another.
 */
#include "app/NavItem.h"

#include <QMetaEnum>
#include <array>

namespace kestrova::app {
namespace {

// The texts are string literals and live as long as the program. raw, symbol and tint are plain
// ASCII identifiers; the texts meant for people are read as UTF-8, because some explanations
// contain long dashes.
struct Row {
    const char* raw;
    NavItem::Group group;
    const char* title;
    const char* subtitle;
    const char* symbol;
    const char* tint;
    // An initializer_list only points at its elements. Their array lives as long as the static
    // table it was written in, so the lists stay valid for every later call.
    std::initializer_list<const char*> keywords;
    const char* explanation;
};

using G = NavItem::Group;

// One row per case, in declaration order.
const std::array<Row, NavItem::count>& table() {
    // Built once, on first use. The fixed size rejects a surplus row at compile time, but a
    // forgotten row still compiles: the rows after the gap move up by one, later cases show the
    // next section's texts, and the last row is left with null pointers. A new case and its row
    // therefore have to go in at the same position.
    static const std::array<Row, NavItem::count> rows{{
        {"rig", G::monitor, "This Computer", "Specs, live vitals, rank and progress for this computer",
         "desktopcomputer", "cyan",
         {"computer", "specs", "spec", "model", "chip", "about", "level", "progress", "score", "what do i have"},
         "Everything Kestrova knows about this computer in one place — what is inside it, how hard it is "
         "working right now, and what has changed since you last looked."},
        {"overview", G::monitor, "Overview", "Live CPU, memory and disk at a glance", "gauge", "accent",
         {"dashboard", "summary", "home", "glance", "slow", "speed", "performance", "battery", "swap", "health"},
         "The numbers worth checking when a computer feels slow: how busy the processor is, how much memory "
         "is in use, how full the drive is, and how the battery is holding up."},
        {"advisor", G::insight, "Optimize", "Safe ways to free space and extend your computer's life",
         "wand.and.stars", "pink",
         {"clean", "cleanup", "clean up", "free space", "speed up", "slow", "tune", "fix", "recommend",
          "suggestion", "advice", "safe", "help"},
         "Kestrova looks for space it can safely free and for habits that shorten a computer's life, and "
         "shows you only the changes that are safe to make. Nothing happens until you press a button."},
        {"tracer", G::insight, "Tracer", "Where CPU, memory and data are flowing",
         "point.3.connected.trianglepath.dotted", "cyan",
         {"flow", "live", "activity", "what is happening", "whats happening", "traffic", "busy", "where"},
         "A live picture of where the work is going: which apps are using the processor, holding memory, "
         "and moving data right now."},
        {"benchmark", G::insight, "Benchmark", "Benchmark this computer and track it over time", "speedometer",
         "brown", {"benchmark", "score", "speed test", "how fast", "compare", "performance test", "rank"},
         "Runs a set of timed tests and gives this computer a score, so you can compare it with other "
         "computers and with itself later on. Nothing runs until you start it."},
        {"cpu", G::monitor, "CPU", "Processes ranked by processor use", "cpu", "blue",
         {"cpu", "processor", "chip", "busy", "slow", "hot", "fan", "what is using", "task manager",
          "system monitor", "quit", "hang", "frozen", "not responding"},
         "The processor is the part that does the thinking. This lists the apps using the most of it, which "
         "is usually why a computer feels slow or gets hot."},
        {"cores", G::monitor, "Cores", "Per-core load across performance and efficiency clusters",
         "square.grid.3x3.fill", "blue",
         {"core", "cores", "cpu", "processor", "performance", "efficiency", "thread", "load"},
         "Some processors have fast cores for heavy work and power-saving cores for light work. This shows "
         "how today's work is spread across them."},
        {"memory", G::monitor, "Memory", "Processes ranked by memory footprint", "memorychip", "purple",
         {"memory", "ram", "swap", "pressure", "full", "slow", "compressed", "out of memory", "gigabytes", "gb"},
         "Memory — RAM — is the short-term workspace your computer keeps open apps in. Nearly full is normal "
         "and healthy. Full while the computer is also slowing down is the thing worth acting on, and "
         "Kestrova tells you which of the two you are looking at."},
        {"network", G::monitor, "Network", "Packets, interfaces, sockets and per-process bytes", "network", "teal",
         {"network", "internet", "wifi", "wi-fi", "wireless", "ethernet", "connection", "upload", "download",
          "bandwidth", "data", "packet", "socket", "speed"},
         "Everything going in and out over the internet or your local network: how much, how fast, and "
         "which apps are responsible."},
        {"aiusage", G::insight, "AI & APIs", "Token spend and live API connections", "brain", "indigo",
         {"ai", "api", "token", "claude", "openai", "chatgpt", "spend", "cost", "usage", "bill", "subscription"},
         "What you are spending on AI services, and which apps on this computer are talking to them right "
         "now."},
        {"streams", G::monitor, "Streams", "Audio and display output in real time", "waveform", "orange",
         {"audio", "sound", "microphone", "mic", "speaker", "headphone", "display", "monitor", "screen",
          "output", "input", "recording", "music", "video call"},
         "Which microphones, speakers and displays are in use at this moment, and what is playing through "
         "them."},
        {"fleet", G::insight, "Fleet", "Other computers on your network", "macpro.gen3", "teal",
         {"fleet", "other computer", "another computer", "second computer", "remote", "machines", "lan",
          "local network"},
         "If you run Kestrova on more than one computer, they can show each other's vitals over your local "
         "network. Nothing is shared until you set that up here."},
        {"drives", G::monitor, "Drives", "Read and write speed for each connected drive", "externaldrive.fill",
         "orange",
         {"drive", "hard drive", "harddrive", "hard disk", "ssd", "disk", "external", "usb", "thumb drive",
          "flash drive", "memory stick", "sd card", "transfer", "copy speed"},
         "Every drive attached to this computer — the built-in one and anything plugged in, such as a USB "
         "stick or an external disk — and how fast each one reads and writes."},
        {"diskio", G::monitor, "Disk I/O", "Per-process disk read and write rates", "internaldrive", "orange",
         {"disk", "drive", "read", "write", "activity", "busy", "indexing", "syncing", "backup"},
         "Which apps are reading from and writing to the drive right now. A lot of this while you are doing "
         "nothing usually means something is indexing or backing up in the background."},
        {"storage", G::maintain, "Storage", "Where your storage went, and what changed", "chart.pie.fill",
         "indigo",
         {"storage", "space", "full", "disk full", "free space", "gb", "capacity", "what is taking up space",
          "big files", "large files"},
         "Where your storage went, and what has grown since the last look. Nothing is removed unless you "
         "choose it."},
        {"cache", G::maintain, "Cache Cleaner", "Browse and reclaim cached files", "trash", "red",
         {"cache", "caches", "cached", "temporary", "temp files", "junk", "clear", "free space", "clean"},
         "Caches are copies apps keep so they do not have to redo work. Most rebuild themselves if you "
         "remove them, but some hold things you would miss — so Kestrova grades every one before it offers "
         "it to you."},
        {"uninstall", G::maintain, "Uninstaller", "Uninstall apps and remove their leftover files", "xmark.bin",
         "red",
         {"uninstall", "remove", "delete app", "leftover", "get rid of", "app", "application", "program"},
         "Removes an app together with the files it left behind in your home folder, which removing the app "
         "alone does not. Everything goes to the Trash first, so nothing is lost permanently."},
        {"startup", G::maintain, "Startup", "Login items and launch agents", "bolt", "yellow",
         {"startup", "start up", "login item", "launch", "boot", "slow startup", "opens at login",
          "background", "agent", "daemon", "autostart"},
         "The things that start themselves when you log in. A long list here is a common reason a computer "
         "takes a while to become usable after you switch it on."},
        {"guide", G::system, "Guide", "How Kestrova works, and where to start", "map", "cyan",
         {"guide", "help", "start", "get started", "setup", "set up", "tour", "walkthrough", "explain",
          "how do i", "what does this do", "new", "beginner", "onboarding", "first time"},
         "A plain-language map of the app: what each screen is for, where to start for the thing you came "
         "here to fix, and how Kestrova decides what is safe to remove."},
        {"sensors", G::system, "Sensors", "Fan speeds and temperatures", "thermometer", "mint",
         {"temperature", "temp", "heat", "hot", "warm", "fan", "fans", "noise", "loud", "thermal", "cooling",
          "celsius", "fahrenheit"},
         "Fan speeds and temperatures. Fans getting loud means the computer is working hard and cooling "
         "itself — that is the system doing its job, not breaking."},
        {"settings", G::system, "Settings", "Preferences and about", "gear", "gray",
         {"setting", "settings", "preference", "preferences", "option", "config", "about", "version", "update",
          "sound"},
         "How Kestrova itself behaves, and which version you are on."},
    }};
    return rows;
}

// The index is not checked. It must lie between 0 and count - 1, which holds for the items that
// fromRawValue() and allCases() create.
const Row& row(NavItem item) { return table()[static_cast<size_t>(item.value())]; }

// Case- and diacritic-insensitive form: decomposed, marks dropped, case folded.
QString folded(const QString& text) {
    // Decomposition splits "é" into "e" and a separate accent, and turns compatibility forms such
    // as full-width letters into ordinary ones. Without it the loop below would find no mark to
    // drop in a precomposed letter.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        out.append(c);
    }
    // With the marks gone and the case folded, "Été" ends as "ete". Both sides of a comparison
    // must pass through this function, or capitals and accents would keep equal words apart.
    return out.toCaseFolded();
}

} // namespace

QString NavItem::rawValue() const { return QString::fromLatin1(row(*this).raw); }

// The inverse of rawValue(), exact and case-sensitive: "cpu" is found, "CPU" is not. AppState
// stores its selection as this text and falls back to the rig when the result is absent.
std::optional<NavItem> NavItem::fromRawValue(const QString& raw) {
    for (int i = 0; i < count; ++i) {
        if (raw == QLatin1String(table()[static_cast<size_t>(i)].raw)) return NavItem(static_cast<Case>(i));
    }
    return std::nullopt;
}

QString NavItem::title() const { return QString::fromUtf8(row(*this).title); }
QString NavItem::subtitle() const { return QString::fromUtf8(row(*this).subtitle); }
QString NavItem::symbol() const { return QString::fromLatin1(row(*this).symbol); }
QString NavItem::tint() const { return QString::fromLatin1(row(*this).tint); }
QString NavItem::explanation() const { return QString::fromUtf8(row(*this).explanation); }
NavItem::Group NavItem::group() const { return row(*this).group; }

QStringList NavItem::keywords() const {
    QStringList out;
    for (const char* k : row(*this).keywords) out.append(QString::fromUtf8(k));
    return out;
}

// The switch has no default, so a compiler that checks enum switches can point out a new group
// without a name here. The empty string after it is reached only by a value outside the four
// groups.
QString NavItem::groupRawValue(Group group) {
    switch (group) {
    case Group::monitor: return QStringLiteral("Monitor");
    case Group::insight: return QStringLiteral("Insight");
    case Group::maintain: return QStringLiteral("Maintain");
    case Group::system: return QStringLiteral("System");
    }
    return {};
}

// Compares against groupRawValue() instead of keeping a second list of names, so the two
// directions cannot drift apart.
std::optional<NavItem::Group> NavItem::groupFromRawValue(const QString& raw) {
    for (const Group g : allGroups()) {
        if (groupRawValue(g) == raw) return g;
    }
    return std::nullopt;
}

// This order decides the order of the sidebar. A group left out here would vanish from
// sidebarOrder(), and with it from stepping and searching.
QList<NavItem::Group> NavItem::allGroups() {
    return {Group::monitor, Group::insight, Group::maintain, Group::system};
}

// Table order, not sidebar order. AppState takes its section names from this list after putting
// the rig first.
QList<NavItem> NavItem::allCases() {
    QList<NavItem> out;
    for (int i = 0; i < count; ++i) out.append(NavItem(static_cast<Case>(i)));
    return out;
}

// Filtering keeps the table order within the group, so moving a row and its case also moves the
// section in the sidebar.
QList<NavItem> NavItem::items(Group group) {
    QList<NavItem> out;
    for (const NavItem item : allCases()) {
        if (item.group() == group) out.append(item);
    }
    return out;
}

// Joins the groups one after another, so neighbours differ from the table: Overview is followed by
// CPU, although Optimize is the next row, and Optimize comes only after Disk I/O, the last of the
// monitor group.
QList<NavItem> NavItem::sidebarOrder() {
    QList<NavItem> out;
    for (const Group g : allGroups()) out.append(items(g));
    return out;
}

// All sections except the guide, in table order.
QList<NavItem> NavItem::trackedSections() {
    QList<NavItem> out = allCases();
    out.removeAll(NavItem(guide));
    return out;
}

NavItem NavItem::step(int offset) const {
    const QList<NavItem> order = sidebarOrder();
    const qsizetype p = order.indexOf(*this);
    // An item missing from the sidebar stays where it is. Past this line the list holds at least
    // one item, so the modulo below never divides by zero.
    if (p < 0) return *this;
    const qsizetype n = order.size();
    // In C++ the remainder of a negative number is negative, so n is added before the second
    // modulo. With 21 sections, -1 from the first gives -1, then 20, which is Settings; +1 from
    // Settings gives 21 % 21 = 0, the first again. Offsets larger than the list wrap the same way.
    return order[((p + offset) % n + n) % n];
}

// Searches titles, subtitles and keywords, but not explanations. Hits keep the sidebar order and
// are not ranked: "slow" gives Overview, CPU, Memory, Optimize and Startup. A blank query returns
// the whole sidebar.
QList<NavItem> NavItem::matching(const QString& query) {
    const QString trimmed = query.trimmed();
    const QList<NavItem> order = sidebarOrder();
    if (trimmed.isEmpty()) return order;
    QList<NavItem> out;
    for (const NavItem item : order) {
        QStringList candidates{item.title(), item.subtitle()};
        candidates.append(item.keywords());
        for (const QString& candidate : candidates) {
            // The query is compared as one phrase, not word by word: "cache clean" finds the title
            // "Cache Cleaner", while "cleaner cache" does not.
            if (containsAtWordStart(candidate, trimmed)) {
                out.append(item);
                // One hit is enough; without the break a section would be listed once for each
                // matching text.
                break;
            }
        }
    }
    return out;
}

bool NavItem::containsAtWordStart(const QString& text, const QString& query) {
    const QString t = folded(text);
    const QString q = folded(query);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = t.indexOf(q, from);
        if (at < 0) return false;
        // A hit counts at the start of the text or after a character that is neither letter nor
        // digit. So "fi" matches "wi-fi" at 3, after the hyphen, but not "wifi" at 2, after an
        // "i". The test for 0 comes first and keeps at - 1 from going below the text.
        if (at == 0 || !t.at(at - 1).isLetterOrNumber()) return true;
        // Goes on behind the rejected hit, by at least one character so that the loop always
        // advances. For "ram" in "program" the hit at 4 follows a "g"; from becomes 7, the length
        // of the text, and the search ends without a match.
        from = at + std::max<qsizetype>(q.size(), 1);
        if (from >= t.size()) return false;
    }
}

} // namespace kestrova::app
