#pragma once
// The "Search Lyrics" dialog: finds lyrics for one playlist entry on the chosen service (the
// search service when its address is configured, or LRCLIB) and stores the chosen result as that
// entry's lyrics file. It is made once, hidden on close and reused; its rows stay for the next
// opening on the same entry.
//
// Every request runs on a worker thread, so a slow or silent server never holds the window up:
// while one runs, Search and Download wait and Stop ends it. The worker gets copies of what it
// needs and hands its outcome back to this thread as a queued call; closing the dialog stops it,
// and the destructor waits for it.
//
// User-interface thread only.
#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "lyrics/download/LyricsDownload.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tl {

class PlayerBridge;

class SearchLyricsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SearchLyricsDialog(PlayerBridge& bridge, QWidget* parent = nullptr);
    ~SearchLyricsDialog() override;

    // Fills the edits from the entry's tags and shows the dialog. Opening it for another entry
    // empties the result list.
    void OpenForEntry(int row);

    // The message boxes (caption "Tunelume", OK only) go through here; a test takes them instead.
    // id is 0 for a message without a number.
    using MessageHook = std::function<void(int id, const QString& text)>;
    void SetMessageHook(MessageHook hook) { messageHook_ = std::move(hook); }
    // The text of a message id (40114, 40118, 40119, 40120, 40121).
    static QString MessageText(int id);

    bool Busy() const { return busy_; }
    bool Downloaded() const { return downloaded_; }
    int Row() const { return row_; }
    const std::vector<LyricsMatch>& Matches() const { return matches_; }

    QLineEdit* SingerEdit() const { return singer_; }
    QLineEdit* TitleEdit() const { return title_; }
    QComboBox* SourceBox() const { return source_; }
    QPushButton* SearchButton() const { return search_; }
    QPushButton* DownloadButton() const { return download_; }
    QPushButton* StopButton() const { return stop_; }
    QTreeWidget* List() const { return list_; }

    void Search();
    void Download();
    void Stop();

Q_SIGNALS:
    // A job's outcome was applied (messages shown, rows filled).
    void searchDone(int status);
    void downloadDone(int status);

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Job;
    void Run(std::function<void(std::stop_token, uint64_t)> work);
    void SetBusy(bool busy, const QString& what = {});
    void ApplySearch(uint64_t job, const SearchOutcome& outcome);
    void ApplyDownload(uint64_t job, const DownloadOutcome& outcome);
    void FillList();
    void ShowMessage(int id);
    void ShowText(const QString& text);
    void Tell(int id, const QString& text);
    void RefreshSources();
    LyricsServiceConfig Config() const;
    std::u16string LyricsPath() const;
    int Scaled(int v) const;

    PlayerBridge& bridge_;
    QLineEdit* singer_ = nullptr;
    QLineEdit* title_ = nullptr;
    QComboBox* source_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* stop_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLabel* status_ = nullptr;

    // The entry the dialog works on, as it was when the dialog was opened.
    int row_ = -1;
    std::u16string entryPath_;
    int64_t entryDurationMs_ = 0;
    bool downloaded_ = false;
    bool reloaded_ = false;
    std::vector<LyricsMatch> matches_;

    bool busy_ = false;
    uint64_t job_ = 0;   // the job whose outcome counts; older ones are ignored
    // Running or finished workers; a stopped one is left to end on its own and joined later.
    std::vector<std::unique_ptr<Job>> workers_;
    MessageHook messageHook_;
};

}  // namespace tl
