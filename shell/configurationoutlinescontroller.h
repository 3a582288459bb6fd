// The configuration outlines: the editor script's saved searches and tags, each kept equal to a
// text file in the user's "Configurations" folder, in both directions.
#pragma once

#include "vetch/disposable.h"
#include "vetch/outline/outline.h"

#include <QObject>
#include <QString>

#include <memory>

class Debouncer;
class PathMonitor;
class PathMonitorQueue;

// Mirrors one script outline to one file. A change of the outline is written to the file at once
// (atomically, as UTF-8); another program's change of the file is read into the outline 0.1 s
// after its last file event. Main thread only.
//
// The file is watched, and so is its folder: a file that is deleted, or moved away, and made
// again later is watched again (the file's own watch gives up soon after a delete).
//
// The user's bytes win over the outline: a file that is not UTF-8 is never read into the outline
// (each reload warns and leaves the outline as it is) and never written over (a change of the
// outline meanwhile warns and stays unwritten) until it is UTF-8 again, or gone.
class ConfigurationOutlineMirror : public QObject {
    Q_OBJECT
public:
    static constexpr double ReloadDelay = 0.1; // seconds after the last file event

    // Copies `defaultPath` (when not empty) to `filePath` when nothing is there, reads the file
    // into the outline and starts watching it.
    ConfigurationOutlineMirror(const QString& filePath, Outline outline, const QString& defaultPath,
                               QObject* parent = nullptr);
    ~ConfigurationOutlineMirror() override;

    const QString& filePath() const { return m_filePath; }
    const Outline& outline() const { return m_outline; }

    // Reads the file into the outline when the two differ. Runs 0.1 s after file events.
    void reload();
    // Writes the outline to the file when it differs from the text the file is known to hold.
    // Runs after every change of the outline.
    void save();

signals:
    // After every reload, whether it changed the outline or not.
    void didReload();

private:
    void watchFile();
    bool isWatchingFile() const;

    QString m_filePath;
    Outline m_outline;
    QString m_lastReadText; // the file's text as last read or written by us
    Disposable m_subscription;
    std::unique_ptr<Debouncer> m_reloadDebouncer;
    std::shared_ptr<PathMonitorQueue> m_queue;
    std::unique_ptr<PathMonitor> m_fileMonitor;
    std::unique_ptr<PathMonitor> m_folderMonitor;
};

// Starts the mirroring of the configuration outlines at launch. The mirrors live as long as the
// application object.
class ConfigurationOutlinesController {
public:
    struct Export {
        QString name;     // of the editor script's exports
        QString fileName; // in the "Configurations" folder; the default resource has the same name
    };
    static const QList<Export>& exports();

    // Mirrors "searchesConfigurationOutline" to "searches.quillet", then "tagsConfigurationOutline"
    // to "tags.quillet", in the shared script context. A missing export stops the program.
    static void initConfigurationOutlines();
    // Mirrors the script outline to `fileName` in the "Configurations" folder (made when missing).
    // Nothing when the folder cannot be found.
    static void initConfigurationOutline(const QString& fileName, const ScriptValue& jsOutline);

    // The mirrors made so far, in the order they were made.
    static QList<ConfigurationOutlineMirror*> configurationOutlineMirrors();
};
