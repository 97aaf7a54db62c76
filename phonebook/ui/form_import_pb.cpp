/*
 * A modal dialog lists the memory codes in StoragesInFile as checkable rows, each with a
 * description looked up through the language callback, and copies the checked codes into
 * SelectedStorages when OK is pressed. The model stores only the check states and reads the codes
 * straight from the form, so StoragesInFile must be filled before the dialog is shown. Each
 * showEvent rebuilds the rows through FormShow and SetRows. Double-clicking a row toggles its
 * check, and Cancel rejects without touching SelectedStorages.
 */
#include "phonebook/ui/form_import_pb.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <array>

#include "foundation/qt/dpi_fix.h"
#include "platform/codepage.h"
#include "platform/qt/qt_text.h"

namespace {

// Turns a narrow literal into a QString with the CP_CZECH code page; it is used for the captions
// that are fixed in code rather than looked up through langText.
QString Cz(const char* text)
{
    return Platform::ToQString(text, Platform::CP_CZECH);
}

}  // namespace

// The memories of the file, one row each: a check box and the code, then
// the memory's description.
class TImportStoragesModel : public QAbstractItemModel {
public:
    // The model is a Qt child of the form, so it is deleted with the dialog, and it keeps a
    // reference to the form for the codes. The captions are fixed here, and the form replaces the
    // hints later through SetHint.
    TImportStoragesModel(TFormImportPB& form) : QAbstractItemModel(&form), m_form(form)
    {
        m_captions = {Cz("K\xF3" "d"), Cz("Popis")};
        m_hints = {Cz("K\xF3" "d pam\xECti"), Cz("Popis pam\xECti")};
    }

    // One row per code, checks as the rows start.
    void SetRows(int count)
    {
        // The reset tells attached views to drop their old indexes. count must not exceed
        // StoragesInFile.size(), because the loop indexes that list unchecked; FormShow passes
        // exactly its size. Only rows whose code equals "SM" start checked.
        beginResetModel();
        m_checked.assign(size_t(count), false);
        for (int i = 0; i < count; ++i)
            m_checked[size_t(i)] = m_form.StoragesInFile[size_t(i)] == "SM";
        endResetModel();
    }
    // A row out of range reads as unchecked instead of failing, so callers may pass any row, such
    // as -1 from an invalid index.
    bool Checked(int row) const { return row >= 0 && row < int(m_checked.size()) && m_checked[size_t(row)]; }
    void SetChecked(int row, bool checked)
    {
        // An out-of-range row or an unchanged state emits nothing. Only column 0 is reported,
        // because only that column carries the check.
        if (row < 0 || row >= int(m_checked.size()) || m_checked[size_t(row)] == checked)
            return;
        m_checked[size_t(row)] = checked;
        emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
    }
    // section is not range-checked; only 0 and 1 are valid.
    void SetHint(int section, const QString& hint) { m_hints[size_t(section)] = hint; }

    // The model is a flat two-column table: any valid parent has no children.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= 2)
            return {};
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_checked.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The size of StoragesInFile is checked again because the list may have shrunk since the
        // last SetRows; such rows show nothing.
        if (!index.isValid() || index.row() >= rowCount() || size_t(index.row()) >= m_form.StoragesInFile.size())
            return {};
        const std::string& code = m_form.StoragesInFile[size_t(index.row())];
        if (role == Qt::DisplayRole) {
            if (index.column() == 0)
                return Platform::ToQString(code);
            // Column 1 needs m_describe to be set before the view paints. The constructor sets it.
            return Platform::ToQString(m_describe(code));
        }
        if (role == Qt::CheckStateRole && index.column() == 0)
            return Checked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
            return false;
        // Any value other than Qt::Checked, including partially checked, clears the row. The call
        // returns true even for a row out of range.
        SetChecked(index.row(), Qt::CheckState(value.toInt()) == Qt::Checked);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Only column 0 gets a check box. No item is editable, which matches the view's
        // NoEditTriggers.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        if (index.column() == 0)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= 2)
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_captions[size_t(section)];
        // The tooltips come from m_hints, which only SetHint changes; setHeaderData changes the
        // caption only.
        if (role == Qt::ToolTipRole)
            return m_hints[size_t(section)];
        return {};
    }
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= 2 ||
            (role != Qt::EditRole && role != Qt::DisplayRole))
            return false;
        m_captions[size_t(section)] = value.toString();
        emit headerDataChanged(orientation, section, section);
        return true;
    }

    // The form sets this in its constructor. It must be set, because calling an empty
    // std::function throws.
    std::function<std::string(const std::string& code)> m_describe;

private:
    TFormImportPB& m_form;
    // There is one flag per row, so its size is the row count.
    std::vector<bool> m_checked;
    std::array<QString, 2> m_captions;
    std::array<QString, 2> m_hints;
};

TFormImportPB::TFormImportPB(QWidget* owner, TLangText language) : QDialog(owner), m_language(std::move(language))
{
    setObjectName(QStringLiteral("FormImportPB"));
    setWindowTitle(Cz("Import telefonn\xEDho seznamu"));
    setModal(true);

    m_model = new TImportStoragesModel(*this);
    // For example, the code "SM" looks up the key "Storage_SM" in the "Phonebook" section.
    m_model->m_describe = [this](const std::string& code) {
        return langText("Phonebook", "Storage_" + code, std::string());
    };
    m_model->SetHint(0, Platform::ToQString(langText("FormImportPB", "VSTStorages_Hint_0", "K\xF3" "d pam\xECti")));
    m_model->SetHint(1, Platform::ToQString(langText("FormImportPB", "VSTStorages_Hint_1", "Popis pam\xECti")));

    VSTStorages = new QTreeView(this);
    VSTStorages->setObjectName(QStringLiteral("VSTStorages"));
    VSTStorages->setRootIsDecorated(false);
    VSTStorages->setUniformRowHeights(true);
    // A check changes only through its check box or a double click, never through an editor.
    VSTStorages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VSTStorages->setModel(m_model);
    VSTStorages->header()->setSectionsMovable(true);
    VSTStorages->header()->setStretchLastSection(false);
    // The design's widths, scaled for the font, never narrower than the
    // captions.
    VSTStorages->setColumnWidth(0, DpiFix::DesignColumnWidth(VSTStorages->header(), 0, 50));
    VSTStorages->setColumnWidth(1, DpiFix::DesignColumnWidth(VSTStorages->header(), 1, 243));
    // The row is taken from any column, so double-clicking a description toggles that row's check
    // as well.
    connect(VSTStorages, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { SetRowChecked(index.row(), !RowChecked(index.row())); });

    CheckDeleteOld = new QCheckBox(Cz("P\xF8" "ed nahr\xE1t\xEDm smazat v\x9A" "echny z\xE1znamy"), this);
    CheckDeleteOld->setObjectName(QStringLiteral("CheckDeleteOld"));
    CheckPreservePositions = new QCheckBox(Cz("Zachovat pozice z\xE1znam\xF9 podle souboru"), this);
    CheckPreservePositions->setObjectName(QStringLiteral("CheckPreservePositions"));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    // As the default button, OK is pressed by Enter.
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(Cz("Storno"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    // Cancel leaves SelectedStorages as an earlier OK left it.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(VSTStorages, 1);
    column->addWidget(CheckDeleteOld);
    column->addWidget(CheckPreservePositions);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    column->addLayout(buttons);
    resize(330, 300);
}

TFormImportPB::~TFormImportPB() = default;

std::string TFormImportPB::langText(const std::string& section, const std::string& key, const std::string& def) const
{
    // Without a language callback, every lookup returns its default.
    return m_language ? m_language(section, key, def) : def;
}

void TFormImportPB::showEvent(QShowEvent* event)
{
    // The rows are rebuilt before the base class shows the dialog. Each show therefore resets the
    // checks to the "SM" rule, and choices from an earlier show are lost.
    FormShow();
    QDialog::showEvent(event);
}

void TFormImportPB::FormShow()
{
    m_model->SetRows(int(StoragesInFile.size()));
}

bool TFormImportPB::RowChecked(int row) const
{
    return m_model->Checked(row);
}

void TFormImportPB::SetRowChecked(int row, bool checked)
{
    m_model->SetChecked(row, checked);
}

void TFormImportPB::BtnOKClick()
{
    // The list is cleared so it holds only this confirmation's picks, in file order. The loop is
    // bounded by both sizes in case the list shrank.
    SelectedStorages.clear();
    for (int row = 0; row < m_model->rowCount() && size_t(row) < StoragesInFile.size(); ++row)
        if (m_model->Checked(row))
            SelectedStorages.push_back(StoragesInFile[size_t(row)]);
    accept();
}
