/*
 * Implements a Qt item delegate that lends one of five preset edit controls instead of creating
 * editors; each control is held in a slot together with its home parent. createEditor asks
 * OnCreateEditor for a link, which the Link methods make, lets that link prepare on the view, and
 * keeps it in m_editing. setEditorData then starts the edit, setModelData ends it with a write,
 * and destroyEditor cancels it and returns the control home. m_link is the current link, set by
 * NewLink or SetLink, while m_editing is the view's open editor. Control events reach a link only
 * while it is prepared, not stopped and owns that control.
 */
#include "phonebook/ui/vst_editor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>

#include "phonebook/ui/mf_button_edit.h"
#include "phonebook/ui/mf_combo_edit.h"
#include "phonebook/ui/mf_date_time_edit.h"
#include "phonebook/ui/mf_edit.h"
#include "phonebook/ui/mf_num_edit.h"
#include "platform/qt/qt_text.h"

TVSTEditor::TVSTEditor(QObject* Parent) : QStyledItemDelegate(Parent)
{
    // By default each report is shown in a modal message box titled with the application name.
    Reporter = [](const std::string& text) {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), Platform::ToQString(text),
                        QMessageBox::Ok);
        box.exec();
    };
}

// The order matters: the edit is cancelled first, the links are detached so they stop calling
// back, and only then does the control go back to its home parent.
TVSTEditor::~TVSTEditor()
{
    // An open edit is cancelled now, while the view can still give the
    // control back through this delegate.
    if (m_editing && !m_editing->Stopped())
        m_editing->CancelEdit();
    if (m_editing)
        m_editing->DetachOwner();
    if (m_link)
        m_link->DetachOwner();
    if (m_editing)
        GiveBack(m_editing->Control());
    m_editing.reset();
}

// An unknown kind falls back to the plain editor slot here, while ControlOf returns none for it.
TVSTEditor::TSlot& TVSTEditor::SlotOf(TVSTEditorType Kind)
{
    switch (Kind) {
    case etButtonEditor:
        return m_buttonEditor;
    case etComboEditor:
        return m_comboEditor;
    case etNumEditor:
        return m_numEditor;
    case etDateTimeEditor:
        return m_dateTimeEditor;
    default:
        return m_editor;
    }
}

QWidget* TVSTEditor::ControlOf(TVSTEditorType Kind) const
{
    switch (Kind) {
    case etEditor:
        return m_editor.Control;
    case etButtonEditor:
        return m_buttonEditor.Control;
    case etComboEditor:
        return m_comboEditor.Control;
    case etNumEditor:
        return m_numEditor.Control;
    case etDateTimeEditor:
        return m_dateTimeEditor.Control;
    default:
        return nullptr;
    }
}

void TVSTEditor::SetSlot(TVSTEditorType Kind, QWidget* Control)
{
    TSlot& slot = SlotOf(Kind);
    // Setting the same control again keeps the recorded parent. Otherwise, while the control is
    // lent out, the view would be recorded as its home.
    if (slot.Control == Control)
        return;
    slot.Control = Control;
    // GiveBack returns the control to this parent. The QPointer becomes null if that parent is
    // deleted.
    slot.Parent = Control ? Control->parentWidget() : nullptr;
}

// The result is null when the slot is empty, its control was destroyed, or the control is of
// another class.
TMFEdit* TVSTEditor::Editor() const { return qobject_cast<TMFEdit*>(m_editor.Control); }
void TVSTEditor::SetEditor(TMFEdit* Value) { SetSlot(etEditor, Value); }
TMFButtonEdit* TVSTEditor::ButtonEditor() const { return qobject_cast<TMFButtonEdit*>(m_buttonEditor.Control); }
void TVSTEditor::SetButtonEditor(TMFButtonEdit* Value) { SetSlot(etButtonEditor, Value); }
TMFComboEdit* TVSTEditor::ComboEditor() const { return qobject_cast<TMFComboEdit*>(m_comboEditor.Control); }
void TVSTEditor::SetComboEditor(TMFComboEdit* Value) { SetSlot(etComboEditor, Value); }
TMFNumEdit* TVSTEditor::NumEditor() const { return qobject_cast<TMFNumEdit*>(m_numEditor.Control); }
void TVSTEditor::SetNumEditor(TMFNumEdit* Value) { SetSlot(etNumEditor, Value); }
TMFDateTimeEdit* TVSTEditor::DateTimeEditor() const
{
    return qobject_cast<TMFDateTimeEdit*>(m_dateTimeEditor.Control);
}
void TVSTEditor::SetDateTimeEditor(TMFDateTimeEdit* Value) { SetSlot(etDateTimeEditor, Value); }

void TVSTEditor::NewLink(TVSTEditorLinkPtr& Link, TVSTEditorType Kind)
{
    // The caller's shared pointer owns the link. m_link is overwritten directly, without the
    // existing-link check that SetLink makes.
    Link = std::make_shared<TVSTEditorLink>(this, Kind);
    m_link = Link.get();
}

void TVSTEditor::LinkEditor(TVSTEditorLinkPtr& Link, const std::string& Text)
{
    NewLink(Link, etEditor);
    if (TMFEdit* e = Editor())
        e->SetText(Text);
}

void TVSTEditor::LinkButtonEditor(TVSTEditorLinkPtr& Link, const std::string& Text)
{
    NewLink(Link, etButtonEditor);
    if (TMFButtonEdit* e = ButtonEditor())
        e->SetText(Text);
}

void TVSTEditor::LinkComboEditor(TVSTEditorLinkPtr& Link, const std::string& Text)
{
    NewLink(Link, etComboEditor);
    if (TMFComboEdit* e = ComboEditor()) {
        // A list-only combo cannot hold free text, so the matching item is selected instead.
        if (e->Style() == csDropDownList)
            e->SetItemIndex(e->IndexOfItem(Text));
        else
            e->SetText(Text);
    }
}

void TVSTEditor::LinkNumEditor(TVSTEditorLinkPtr& Link, double Value)
{
    NewLink(Link, etNumEditor);
    if (TMFNumEdit* e = NumEditor())
        e->SetValue(Value);
}

void TVSTEditor::LinkDateTimeEditor(TVSTEditorLinkPtr& Link, Tixutils::TDateTime Date, Tixutils::TDateTime Time)
{
    NewLink(Link, etDateTimeEditor);
    if (TMFDateTimeEdit* e = DateTimeEditor()) {
        e->SetDate(Date);
        e->SetTime(Time);
    }
}

void TVSTEditor::Report(const std::string& Text)
{
    // With no Reporter set, reports are dropped.
    if (Reporter)
        Reporter(Text);
}

void TVSTEditor::SetLink(TVSTEditorLink* Link)
{
    if (Link) {
        if (m_link) {
            Report("TVSTEditor: Failure in SetLink (must be nil)!");
            return;
        }
        m_link = Link;
        return;
    }
    if (!m_link) {
        Report("TVSTEditor: Failure in SetLink (must not be nil)!");
        return;
    }
    // Cleared first: hiding a focused control sends events that must not
    // reach a link that is going away.
    const TVSTEditorType kind = m_link->Kind();
    m_link = nullptr;
    GiveBack(ControlOf(kind));
}

void TVSTEditor::GiveBack(QWidget* Control) const
{
    if (!Control)
        return;
    // The control is hidden even when it belongs to no slot; such a control stays where it is.
    Control->hide();
    for (const TSlot* slot : {&m_editor, &m_buttonEditor, &m_comboEditor, &m_numEditor, &m_dateTimeEditor}) {
        if (slot->Control == Control) {
            // Only a slot's control is reparented, and only when it is away from its recorded
            // parent.
            if (Control->parentWidget() != slot->Parent) {
                Control->setParent(slot->Parent);
                Control->hide();
            }
            return;
        }
    }
}

TVSTEditorLinkPtr TVSTEditor::ActiveLinkOf(const QObject* Control) const
{
    // A strong reference is returned so the link stays alive while it handles the event, even if
    // it releases itself meanwhile.
    if (!m_link || !m_link->Prepared() || m_link->Stopped() || m_link->Control() != Control)
        return nullptr;
    return m_link->weak_from_this().lock();
}

void TVSTEditor::ControlChanged(QObject* Sender)
{
    // With KeepControlEvents set, the control handles its events alone.
    if (m_options.KeepControlEvents)
        return;
    if (const TVSTEditorLinkPtr link = ActiveLinkOf(Sender))
        link->EditChange(Sender);
}

void TVSTEditor::ControlKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
    if (m_options.KeepControlEvents)
        return;
    if (const TVSTEditorLinkPtr link = ActiveLinkOf(Sender))
        link->EditKeyDown(Sender, Key, Shift);
}

bool TVSTEditor::eventFilter(QObject* Watched, QEvent* Event)
{
    // Qt's own handling of Enter, Esc, Tab and the focus does not apply:
    // the link decides when an edit ends.
    const TVSTEditorLinkPtr link = ActiveLinkOf(Watched);
    // The event is consumed only when the link is watching and its EditWindowProc returns true;
    // otherwise Qt delivers it normally.
    return link && link->Watching() && link->EditWindowProc(Event);
}

void TVSTEditor::NodeEditEnded(TVSTEditorLink* Link)
{
    // Nothing is emitted while the view closes the editor itself, for a link that is not the open
    // one, or for a link without a control.
    if (m_viewClosing || m_editing.get() != Link || !Link->Control())
        return;
    emit closeEditor(Link->Control(), QAbstractItemDelegate::NoHint);
}

bool TVSTEditor::Editing() const
{
    return m_editing && !m_editing->Stopped();
}

bool TVSTEditor::EndEditing()
{
    if (!Editing())
        return false;
    // The local copy keeps the link alive if EndEdit leads to closeEditor and destroyEditor, which
    // move m_editing out.
    const TVSTEditorLinkPtr link = m_editing;
    return link->EndEdit();
}

void TVSTEditor::ReleaseEditing()
{
    if (!m_editing)
        return;
    // m_editing is emptied before the cancel, so Editing() is false during it, and m_viewClosing
    // keeps NodeEditEnded from emitting closeEditor.
    const TVSTEditorLinkPtr link = std::move(m_editing);
    m_viewClosing = true;
    link->CancelEdit();
    m_viewClosing = false;
    GiveBack(link->Control());
}

QWidget* TVSTEditor::createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex& Index) const
{
    // Qt's delegate interface is const; lending a control changes state.
    auto* self = const_cast<TVSTEditor*>(this);
    // Any edit still open is cancelled before a new link is asked for.
    self->ReleaseEditing();
    TVSTEditorLinkPtr link;
    if (OnCreateEditor)
        OnCreateEditor(self, Index, link);
    // Parent is the view's viewport, and its parent is the view. Returning null means the cell is
    // not edited.
    auto* view = Parent ? qobject_cast<QAbstractItemView*>(Parent->parentWidget()) : nullptr;
    if (!link || !view || !link->PrepareEdit(view, Index))
        return nullptr;
    self->m_editing = link;
    return link->Control();
}

void TVSTEditor::destroyEditor(QWidget* Editor, const QModelIndex& Index) const
{
    auto* self = const_cast<TVSTEditor*>(this);
    // The view's open editor is cancelled without writing. Other slot controls only go back home;
    // any other widget is left to the base class.
    if (m_editing && m_editing->Control() == Editor) {
        self->ReleaseEditing();
        return;
    }
    for (const TSlot* slot : {&m_editor, &m_buttonEditor, &m_comboEditor, &m_numEditor, &m_dateTimeEditor}) {
        if (slot->Control == Editor) {
            GiveBack(Editor);
            return;
        }
    }
    QStyledItemDelegate::destroyEditor(Editor, Index);
}

void TVSTEditor::setEditorData(QWidget* Editor, const QModelIndex&) const
{
    // The start value came with the link; the first call begins the edit
    // (the view shows the editor right after it), later ones change nothing.
    if (m_editing && m_editing->Control() == Editor && !m_editing->Watching() && !m_editing->Stopped())
        m_editing->BeginEdit();
}

void TVSTEditor::setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex&) const
{
    // The view commits (it moved to another cell): the link ends and writes
    // only what changed; the view closes the editor itself.
    if (!m_editing || m_editing->Control() != Editor)
        return;
    // m_viewClosing is set around EndEdit because the view closes the editor itself, and an extra
    // closeEditor would reach it twice.
    auto* self = const_cast<TVSTEditor*>(this);
    const TVSTEditorLinkPtr link = m_editing;
    self->m_viewClosing = true;
    link->EndEdit();
    self->m_viewClosing = false;
}

void TVSTEditor::updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                                      const QModelIndex& Index) const
{
    // The link positions its control within the cell rectangle itself.
    if (m_editing && m_editing->Control() == Editor)
        m_editing->SetBounds(Option.rect);
    else
        QStyledItemDelegate::updateEditorGeometry(Editor, Option, Index);
}

void TVSTEditor::initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    // The cell being edited shows its editor only: the control stands 6
    // pixels into the cell, and the old text would show through there.
    if (m_editing && m_editing->Control() && m_editing->Control()->isVisible() &&
        m_editing->Tree() == qobject_cast<const QAbstractItemView*>(Option->widget) &&
        m_editing->Row() == Index.row() && m_editing->Column() == Index.column())
        Option->text.clear();
    // The callback runs last, so it can override both the base style and the cleared text.
    if (OnInitStyleOption)
        OnInitStyleOption(*Option, Index);
}
