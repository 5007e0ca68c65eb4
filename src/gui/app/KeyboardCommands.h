#pragma once
// The main window's keyboard commands. Like a key preview, every key meant
// for a widget of the window is seen here first: the keyboard table decides,
// the command is performed through the action its piece added to the
// command registry (so a key and the mouse do exactly the same), and a key
// the table does not consume then goes on to the focused control as usual.
#include <QObject>
#include <functional>

#include "core/app/KeyboardTable.h"

class QWidget;

namespace nebulka {
class CommandRegistry;
}

namespace nebulka {

class KeyboardCommands : public QObject {
    Q_OBJECT
public:
    /// What the window's pieces know and the widget tree does not show.
    struct Sources {
        std::function<bool()> SerPlaying;
        std::function<bool()> ThumbnailsShown;
        std::function<int()> ThumbnailsPerRow;
        std::function<int()> RowCount;      ///< rows of the file list
        std::function<int()> CurrentRow;    ///< the list's current row, -1 for none
        std::function<bool()> FolderBarShown;
        std::function<bool()> SerBarShown;
    };

    /// Watches the keys of `window` (and of no other window) from now on.
    /// The commands are performed through `commands`, which must outlive this.
    KeyboardCommands(QWidget& window, const CommandRegistry& commands);
    ~KeyboardCommands() override;

    void SetSources(Sources sources) { sources_ = std::move(sources); }
    /// The state the table reads, taken from the window now.
    KeyboardState State() const;
    /// FormKeyDown: decides and performs `key` (a VirtualKey) with Ctrl held or not.
    KeyDecision FormKeyDown(std::uint16_t key, bool ctrl, bool alt = false);

    /// The table's code of a Qt key; vkNone for keys the table does not know.
    static std::uint16_t VirtualKeyOf(int qtKey);

signals:
    /// Row `row` of the file list is to be selected and shown, as a click would.
    void RowChosen(int row);
    /// The Space key for the playback strip of the folder (true) or of the SER video.
    void PlaybackKey(bool folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Perform(const KeyDecision& d);

    QWidget& window_;
    const CommandRegistry& commands_;
    Sources sources_;
    bool forwarding_ = false;
};

}  // namespace nebulka
