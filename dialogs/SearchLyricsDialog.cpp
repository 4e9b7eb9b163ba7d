/*
 * Looks up lyrics for a playlist entry and stores the chosen match, with the requests made on
 * worker threads. OpenForEntry sets the entry, Search fills matches_ and the list, and Download
 * works on the current row. Both pass their work to Run, which gives it a job number; the worker
 * posts its outcome back to ApplySearch or ApplyDownload, which drop it if job_ has moved on.
 * SetBusy keeps the buttons in step with busy_, so one request counts at a time, though stopped
 * workers may still be winding down in workers_.
 */
#include "dialogs/SearchLyricsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "lyrics/LyricsLookup.h"
#include "lyrics/download/SearchService.h"
#include "platform/Text.h"
#include "playlist/Playlist.h"
#include "settings/MainSettings.h"
#include "shell/window/PlayerBridge.h"

namespace tl {

namespace {

QString ToQ(const std::u16string& s) { return QString::fromStdU16String(DisplayText(s)); }

// Reads a fixed-size tag field that may be full and so have no terminating zero: the scan stops at
// the first zero or at size, whichever comes first.
std::u16string FixedText(const char16_t* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n]) ++n;
    return std::u16string(field, n);
}

// Rounds to the nearest second and pads the seconds to two digits: 187.6 becomes 188 and shows as
// "3:08".
QString Minutes(double seconds) {
    const int s = static_cast<int>(seconds + 0.5);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

struct SearchLyricsDialog::Job {
    // Declared before the thread, so it is destroyed after it: the thread's destructor joins
    // first, and the worker's last write still finds the flag alive.
    std::atomic<bool> finished{false};
    std::jthread thread;
};

SearchLyricsDialog::SearchLyricsDialog(PlayerBridge& bridge, QWidget* parent) : QDialog(parent), bridge_(bridge) {
    setWindowTitle(tr("Search Lyrics"));
    singer_ = new QLineEdit(this);
    title_ = new QLineEdit(this);
    singer_->setMaxLength(static_cast<int>(kTypedTextMaxChars));
    title_->setMaxLength(static_cast<int>(kTypedTextMaxChars));
    source_ = new QComboBox(this);
    // RefreshSources relies on this order: the search service is row 0 and LRCLIB row 1.
    source_->addItem(tr("Search service"), static_cast<int>(LyricsSource::SearchService));
    source_->addItem(tr("LRCLIB"), static_cast<int>(LyricsSource::Lrclib));
    search_ = new QPushButton(tr("Search"), this);
    download_ = new QPushButton(tr("Download"), this);
    stop_ = new QPushButton(tr("Stop"), this);
    list_ = new QTreeWidget(this);
    status_ = new QLabel(this);
    singer_->setObjectName(QStringLiteral("singer"));
    title_->setObjectName(QStringLiteral("title"));
    source_->setObjectName(QStringLiteral("source"));
    search_->setObjectName(QStringLiteral("search"));
    download_->setObjectName(QStringLiteral("download"));
    stop_->setObjectName(QStringLiteral("stop"));
    list_->setObjectName(QStringLiteral("list"));

    list_->setColumnCount(2);
    list_->setHeaderLabels({tr("Singer"), tr("Song Name")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setColumnWidth(0, Scaled(58));
    list_->setColumnWidth(1, Scaled(40));

    auto* form = new QFormLayout;
    form->addRow(tr("Singer:"), singer_);
    form->addRow(tr("Title:"), title_);
    form->addRow(tr("Source:"), source_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(search_);
    buttons->addWidget(download_);
    buttons->addWidget(stop_);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(list_, 1);
    layout->addWidget(status_);
    layout->addWidget(close);

    connect(search_, &QPushButton::clicked, this, &SearchLyricsDialog::Search);
    connect(download_, &QPushButton::clicked, this, &SearchLyricsDialog::Download);
    connect(stop_, &QPushButton::clicked, this, &SearchLyricsDialog::Stop);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!busy_) Download();
    });
    connect(close, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The activated signal comes only from a choice made by the user, so the setCurrentIndex call
    // in RefreshSources does not overwrite the stored source.
    connect(source_, &QComboBox::activated, this, [this](int index) {
        bridge_.Settings().lyricsDownload.source = source_->itemData(index).toInt();
    });
    // Enter in an edit searches.
    search_->setDefault(true);
    SetBusy(false);
    download_->setEnabled(false);
}

SearchLyricsDialog::~SearchLyricsDialog() {
    // Each worker is stopped, then joined (std::jthread), before the object its outcome is
    // posted to goes.
    for (auto& w : workers_) w->thread.request_stop();
    // All workers were asked to stop before the first join, so they wind down side by side and the
    // wait is not the sum of their delays.
    workers_.clear();
}

// A scale outside 1 to 8 counts as 1. At scale 2 the singer column's 58 becomes 116.
int SearchLyricsDialog::Scaled(int v) const {
    const int scale = bridge_.UiScale();
    return v * (scale >= 1 && scale <= 8 ? scale : 1);
}

// An id not listed here gives an empty string.
QString SearchLyricsDialog::MessageText(int id) {
    switch (id) {
    case 40114: return tr("Can't connect to Internet");
    case 40118: return tr("Lyrics dowloaded successfully!");
    case 40119: return tr("Lyrics File (.lrc) Create Error!");
    case 40120: return tr("Can't find any lyrics! Please change title or singer to try again.");
    case 40121: return tr("Please input title!");
    default: return {};
    }
}

// A row without an entry leaves the dialog as it was and does not show it. Opening the same path
// again keeps the rows and a running job, but the edits are filled afresh from the tags.
void SearchLyricsDialog::OpenForEntry(int row) {
    const PlaylistEntry* e = bridge_.List().Entry(row);
    if (!e) return;
    if (e->path != entryPath_) {
        // What a job for the previous entry would hand back belongs to that entry.
        Stop();
        matches_.clear();
        FillList();
    }
    // The entry's data is copied, so later work does not depend on the playlist keeping this
    // entry.
    row_ = row;
    entryPath_ = e->path;
    entryDurationMs_ = e->format.durationMs;
    downloaded_ = false;
    reloaded_ = false;
    // The title tag comes first; the entry's own title is used only when the tag is empty.
    std::u16string title = FixedText(e->tags.title, std::size(e->tags.title));
    if (title.empty()) title = e->title;
    title_->setText(ToQ(title));
    singer_->setText(ToQ(FixedText(e->tags.artist, std::size(e->tags.artist))));
    RefreshSources();
    show();
    raise();
    activateWindow();
}

void SearchLyricsDialog::RefreshSources() {
    const LyricsServiceConfig config = Config();
    // The search service is offered only when its address is configured.
    const bool serviceSet = !config.baseDocument.empty();
    if (auto* model = qobject_cast<QStandardItemModel*>(source_->model()))
        if (QStandardItem* item = model->item(0)) item->setEnabled(serviceSet);
    // Shows the source EffectiveSource picks, which can differ from the stored choice; the setting
    // itself is not changed here.
    source_->setCurrentIndex(EffectiveSource(config) == LyricsSource::SearchService ? 0 : 1);
}

LyricsServiceConfig SearchLyricsDialog::Config() const {
    const MainSettings& s = bridge_.Settings();
    LyricsServiceConfig c;
    // Only a stored 1 selects LRCLIB; every other value means the search service.
    c.source = s.lyricsDownload.source == 1 ? LyricsSource::Lrclib : LyricsSource::SearchService;
    c.baseDocument = s.lyricsDownload.searchBase;
    c.user = s.lyricsDownload.user;
    c.pass = s.lyricsDownload.pass;
    c.searchAddress = s.searchUrl;
    c.lrclibAddress = s.lyricsDownload.lrclibUrl;
    return c;
}

// Worked out from the current settings at each download, so a changed lyrics folder or encoding
// counts from the next one.
std::u16string SearchLyricsDialog::LyricsPath() const {
    const MainSettings& s = bridge_.Settings();
    LyricsOptions options;
    options.codePage = static_cast<uint32_t>(s.lyricsEncode);
    options.useFolder = s.useFolder != 0;
    options.lyricsFolder = s.lyricsFolder;
    return LyricsPathForTrack(entryPath_, options);
}

// Must be called on the interface thread, which alone touches workers_ and job_. The work itself
// runs on the new thread with a stop token and its job number.
void SearchLyricsDialog::Run(std::function<void(std::stop_token, uint64_t)> work) {
    // Workers that have ended are joined now (at once); a stopped one still on its way out stays.
    std::erase_if(workers_, [](const std::unique_ptr<Job>& w) { return w->finished.load(); });
    const uint64_t id = ++job_;
    auto job = std::make_unique<Job>();
    // The job lives on the heap, so this pointer stays good when workers_ grows or is compacted,
    // and the job is destroyed only after its thread is joined.
    Job* raw = job.get();
    job->thread = std::jthread([raw, id, work = std::move(work)](std::stop_token stop) {
        work(stop, id);
        // Set last, after the outcome is posted: from here the thread has only to return, so
        // joining it from the interface thread takes no real wait.
        raw->finished.store(true);
    });
    workers_.push_back(std::move(job));
}

void SearchLyricsDialog::SetBusy(bool busy, const QString& what) {
    busy_ = busy;
    search_->setEnabled(!busy);
    // Download also needs rows, so matches_ must be up to date before this is called.
    download_->setEnabled(!busy && !matches_.empty());
    stop_->setEnabled(busy);
    status_->setText(what);
}

// An empty title ends the search before the old rows are cleared; an empty singer is allowed. The
// query and configuration are copied into the worker, so it does not read the widgets or settings.
void SearchLyricsDialog::Search() {
    if (busy_) return;
    const std::u16string title = title_->text().left(static_cast<int>(kTypedTextMaxChars)).toStdU16String();
    if (title.empty()) {
        ShowMessage(40121);
        Q_EMIT searchDone(static_cast<int>(SearchStatus::NoTitle));
        return;
    }
    matches_.clear();
    FillList();
    LyricsQuery query;
    query.title = title;
    query.singer = singer_->text().left(static_cast<int>(kTypedTextMaxChars)).toStdU16String();
    query.durationMs = entryDurationMs_;
    const LyricsServiceConfig config = Config();
    SetBusy(true, tr("Searching..."));
    Run([this, config, query](std::stop_token stop, uint64_t id) {
        SearchOutcome out = SearchLyrics(config, query, stop);
        // The call is queued to the dialog's thread, as widgets and settings may not be touched
        // from the worker.
        QMetaObject::invokeMethod(
            this, [this, id, out = std::move(out)] { ApplySearch(id, out); }, Qt::QueuedConnection);
    });
}

// For example, a search starts as job 1 and Stop moves job_ to 2; an outcome posted with 1 is then
// dropped, and the next search runs as 3.
void SearchLyricsDialog::ApplySearch(uint64_t job, const SearchOutcome& out) {
    if (job != job_) return;   // stopped, or the dialog was closed meanwhile
    // The cached address changes whatever the search found (a failed request forgets it).
    if (out.searchAddress) bridge_.Settings().searchUrl = *out.searchAddress;
    matches_ = out.matches;
    FillList();
    // FillList ran while busy_ was still set and left Download disabled; this call enables it if
    // there are rows.
    SetBusy(false);
    if (out.status == SearchStatus::Found) {
        // Selecting the first row gives Download a current item without a click.
        list_->setCurrentItem(list_->topLevelItem(0));
        list_->setFocus();
    } else if (const int id = MessageFor(out.status)) {
        ShowMessage(id);
    }
    // Sent after the message, so without a hook it waits until the message box is closed.
    Q_EMIT searchDone(static_cast<int>(out.status));
}

// Rows are added in the order of matches_, because Download uses the row's index to find its
// match.
void SearchLyricsDialog::FillList() {
    list_->clear();
    for (const LyricsMatch& m : matches_) {
        QString song = ToQ(m.song);
        if (m.fromLrclib) {
            // The instrumental mark needs a match with no lyrics at all. One that has plain lyrics
            // but missing or empty synced ones is marked as text only, even if flagged
            // instrumental.
            if (m.instrumental && !m.syncedLyrics && !m.plainLyrics) song += tr(" (instrumental)");
            else if (!m.syncedLyrics || m.syncedLyrics->empty()) song += tr(" (text only)");
        }
        auto* item = new QTreeWidgetItem({ToQ(m.singer), song});
        if (m.fromLrclib) {
            const QString tip = ToQ(m.album).isEmpty() ? Minutes(m.durationSeconds)
                                                         : ToQ(m.album) + QStringLiteral(" - ") + Minutes(m.durationSeconds);
            item->setToolTip(0, tip);
            item->setToolTip(1, tip);
        }
        list_->addTopLevelItem(item);
    }
    download_->setEnabled(!busy_ && !matches_.empty());
}

void SearchLyricsDialog::Download() {
    if (busy_) return;
    // Without a current item the index is -1 and nothing happens.
    const int index = list_->indexOfTopLevelItem(list_->currentItem());
    if (index < 0 || index >= static_cast<int>(matches_.size())) return;
    // A copy, as matches_ may be cleared while the worker is still using the match.
    const LyricsMatch match = matches_[static_cast<size_t>(index)];
    // A match from the search service is fetched by its address; an LRCLIB match needs none.
    if (!match.fromLrclib && match.address.empty()) return;
    // A stream has no lyrics file of its own: nothing can be created for it.
    const std::u16string path = LyricsPath();
    if (Playlist::IsUrl(entryPath_) || path.empty() || path[0] != u'/') {
        ShowMessage(40119);
        Q_EMIT downloadDone(static_cast<int>(DownloadStatus::CreateFailed));
        return;
    }
    SetBusy(true, tr("Downloading..."));
    Run([this, match, path](std::stop_token stop, uint64_t id) {
        DownloadOutcome out = DownloadLyrics(match, path, stop);
        QMetaObject::invokeMethod(
            this, [this, id, out = std::move(out)] { ApplyDownload(id, out); }, Qt::QueuedConnection);
    });
}

// The lyrics are reloaded before the message is shown, so the view does not wait for the box to be
// closed. A number from MessageFor takes precedence over the two texts chosen here.
void SearchLyricsDialog::ApplyDownload(uint64_t job, const DownloadOutcome& out) {
    if (job != job_) return;
    SetBusy(false);
    if (out.status == DownloadStatus::Stored) {
        downloaded_ = true;
        // The view shows the new lyrics at once when the entry is playing.
        reloaded_ = bridge_.ReloadLyricsIfCurrent(entryPath_);
    }
    if (const int id = MessageFor(out.status)) ShowMessage(id);
    else if (out.status == DownloadStatus::Instrumental)
        ShowText(tr("This track is an instrumental: it has no lyrics to store."));
    else if (out.status == DownloadStatus::NoLyrics)
        ShowMessage(40120);
    Q_EMIT downloadDone(static_cast<int>(out.status));
}

// Does not wait for the worker: the dialog is usable at once, and Run or the destructor joins the
// thread later. No done signal is sent for a stopped job.
void SearchLyricsDialog::Stop() {
    if (!busy_) return;
    for (auto& w : workers_) w->thread.request_stop();
    ++job_;   // whatever the stopped job still hands back is ignored
    SetBusy(false, tr("Stopped"));
}

// OK, Escape and closing the window all pass through here, so no job's outcome is applied after
// the dialog is hidden.
void SearchLyricsDialog::done(int result) {
    Stop();
    // Lyrics stored for the entry that is playing now, and not shown yet, are loaded again.
    if (downloaded_ && !reloaded_) reloaded_ = bridge_.ReloadLyricsIfCurrent(entryPath_);
    QDialog::done(result);
}

void SearchLyricsDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The song column takes the width left over but never less than its starting size: at scale 1,
    // a width of 240 gives 173, and a width of 100 gives 40.
    list_->setColumnWidth(1, std::max(Scaled(40), width() - Scaled(67)));
}

void SearchLyricsDialog::ShowMessage(int id) { Tell(id, MessageText(id)); }
void SearchLyricsDialog::ShowText(const QString& text) { Tell(0, text); }

void SearchLyricsDialog::Tell(int id, const QString& text) {
    // With a hook set, no box is opened and nothing blocks.
    if (messageHook_) {
        messageHook_(id, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tunelume"), text, QMessageBox::Ok, this);
    box.exec();
}

}  // namespace tl
