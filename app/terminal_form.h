#pragma once
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "foundation/qt/dpi_fix.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The terminal's window with its controls at their designed places; each
// control keeps its distance to the edges it is anchored to.
class VTixTerminalForm : public QWidget {
    Q_OBJECT
public:
    enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

    explicit VTixTerminalForm(QWidget* parent = nullptr);

    // Names every control: the component's name and the control's suffix.
    void SetComponentName(const std::string& name);
    // Shows the hexadecimal line below the text line (which moves up).
    void SetShowHexEdit(bool show);
    void SetDebugVisible(bool show);
    // Rebuilds the radio items; the group shows only with items.
    void SetModeItems(const std::vector<std::string>& items);
    int CheckedMode() const;
    void CheckMode(int index);

    QPlainTextEdit* RichEdit = nullptr;
    QLineEdit* ManualLine = nullptr;
    QLineEdit* HexManualLine = nullptr;
    QGroupBox* RGroupMode = nullptr;
    QButtonGroup* ModeButtons = nullptr;
    QPushButton* SendLinebutton = nullptr;
    QPushButton* BtnDirect = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* BtnUndock = nullptr;
    QLineEdit* DebugInTime = nullptr;
    QLineEdit* DebugOutTime = nullptr;

    // The size the controls' places refer to, as designed.
    static constexpr int DesignWidth = 400;
    static constexpr int DesignHeight = 450;
    static constexpr int DesignButtonWidth = 75;
    static constexpr int DesignButtonHeight = 25;
    static constexpr int DesignLineHeight = 21;
    // The design scaled for this font: the size the places refer to here.
    QSize ScaledDesignSize() const;
    DpiFix::TTextScale ScaleX() const { return scaleX_; }
    DpiFix::TTextScale ScaleY() const { return scaleY_; }

    std::function<void(QCloseEvent*)> onClose;
    std::function<void()> onMoveOrResize;
    // The shown output pane changed its size (it has laid out its lines
    // for it already).
    std::function<void()> onPaneResized;
    std::function<void()> onActivate;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Placed {
        QWidget* control;
        const char* suffix;
        QRect design;
        unsigned anchors;
    };
    void place(QWidget* control, const char* suffix, QRect design, unsigned anchors);
    void layoutControls();
    void updateScale();
    QRect scaled(const QRect& design) const;
    QRect rectOf(const Placed& p) const;

    std::vector<Placed> placed_;
    std::vector<QRadioButton*> modeItems_;
    bool showHex_ = false;
    DpiFix::TTextScale scaleX_, scaleY_;
};
