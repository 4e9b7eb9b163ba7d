#pragma once
// The "Find..." dialog behind ChooseFiles and ChooseFolder: the folder tree from the root "/" on
// top and, in file mode, the playable files of the selected folder below it. The tree is read
// lazily: an item lists its sub-folders when it is expanded and forgets them when collapsed.
// Every folder that becomes selected is remembered process-wide (ChosenFolder).
//
// User-interface thread only. Child object names, for tests and style sheets: "folderTree",
// "fileList", "includeSubFolders", "selectAll", "buttons".
#include <QDialog>
#include <string>
#include <vector>

#include "dialogs/FileChooser.h"

class QCheckBox;
class QDialogButtonBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tl {

class FileChooserDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the modes, the extensions, the initial folder and "Include sub-folders" from the
    // state; the state's result is left alone.
    FileChooserDialog(const ChooserState& state, QWidget* parent = nullptr);
    ~FileChooserDialog() override;

    // After OK: every ticked row's path in row order (check boxes) or the first selected row's;
    // empty in folder mode and after Cancel.
    const std::vector<std::u16string>& Result() const { return result_; }
    bool IncludeSubFolders() const { return includeSubFolders_; }
    // The selected tree item's folder ("/" for the root), empty when nothing is selected.
    std::u16string SelectedFolder() const;

    // Selects a folder as the dialog does when it opens: from the root, each item whose name
    // equals the next component is expanded; the deepest one found is selected.
    void SelectPath(const std::u16string& folder);

public Q_SLOTS:
    void SelectAll();
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Populate(QTreeWidgetItem* item);
    void Forget(QTreeWidgetItem* item);
    void FolderSelected(QTreeWidgetItem* item);
    void FillList();
    void FitColumns();

    const bool folderMode_;
    const bool checkBoxes_;
    std::vector<std::u16string> extensions_;
    std::vector<std::u16string> extraExtensions_;
    bool includeSubFolders_;
    std::vector<std::u16string> result_;

    QTreeWidget* tree_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QCheckBox* subFolders_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace tl
