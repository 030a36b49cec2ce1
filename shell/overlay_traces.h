#pragma once

#include "core/exchange_trace.h"
#include "plot/trace_curves.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CFileChangeWatcher;

/// The read-only traces the plot draws beside the edited one. Each is read
/// from any file the program reads (one S parameter of a multi-port file),
/// keeps a style of its own while it stays, is read again when its file
/// changes on disk, and is remembered for the shown file in the settings
/// while its file exists.
class COverlayTraces : public QObject {
    Q_OBJECT

public:
    struct Overlay {
        QString path;            // as added: a full path
        std::string parameter;   // "S11" unless another was chosen
        QString name;            // the legend's text: the file's name (and the parameter when chosen)
        ExchangeTrace trace;     // as last read
        TraceCurves curves;
        std::size_t style = 0;   // OverlayStyleOf
        bool visible = true;
        QString problem;         // the last read again failed: why; the trace as read before stays
    };

    explicit COverlayTraces(QObject* parent = nullptr);
    ~COverlayTraces() override;

    std::size_t Count() const { return m_overlays.size(); }
    const Overlay& At(std::size_t index) const;

    /// Reads the file and adds it; the refusal when it cannot be read or the
    /// plot holds kMaxOverlays already. A file already overlaid with the same
    /// parameter is not added twice (no refusal).
    QString Add(const QString& path, const std::string& parameter = "S11");
    void Remove(std::size_t index);
    void RemoveAll();
    void SetVisible(std::size_t index, bool visible);

    /// From now on the overlays belong to the shown file at path (empty:
    /// none): the ones remembered for it are read, those whose files are gone
    /// forgotten.
    void ShowFor(const QString& shownPath);

    /// The other memory traces of a shown file: .mt1 to .mt8 in its folder
    /// with its name's stem, the shown file left out, in number order.
    static QStringList OtherMemories(const QString& shownPath);

signals:
    /// Added, removed, hidden, shown or read again.
    void Changed();
    /// An overlay's file changed and could not be read again, or went away.
    void Problem(const QString& text);

private:
    struct Entry;
    void Reread(Entry& entry, bool missing);
    void Remember() const;
    std::size_t FreeStyle() const;

    QString m_shownPath;
    std::vector<std::unique_ptr<Entry>> m_overlays;
};
