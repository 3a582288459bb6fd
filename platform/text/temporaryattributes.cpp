/*
 * Keeps each attribute name's runs in a map from start to (end, value). cut clears a range by
 * erasing the runs that overlap it and putting back their parts outside it; add, remove and
 * applyCharacterEdit all rely on it. Queries find the run starting at or before a position with
 * upper_bound and one step back.
 */
#include "platform/text/temporaryattributes.h"

void TemporaryAttributes::cut(Runs& runs, TextRange range)
{
    if (range.isEmpty() || runs.empty())
        return;
    // Stepping back one catches a run that starts before the range and reaches into it.
    auto it = runs.upper_bound(range.location);
    if (it != runs.begin())
        --it;
    while (it != runs.end() && it->first < range.end()) {
        const qsizetype start = it->first;
        const Run run = it->second;
        // This run ends before the range, so it stays untouched.
        if (run.end <= range.location) {
            ++it;
            continue;
        }
        it = runs.erase(it);
        // Puts back the left part of the run, now ending where the range begins.
        if (start < range.location)
            runs.emplace(start, Run{range.location, run.value});
        // Puts back the right part, which starts at the range's end and so ends the loop. Run
        // [2,10) cut by [4,6) leaves [2,4) and [6,10).
        if (run.end > range.end())
            it = runs.emplace(range.end(), Run{run.end, run.value}).first;
    }
}

void TemporaryAttributes::add(const QString& name, const QVariant& value, TextRange range)
{
    if (range.isEmpty())
        return;
    Runs& runs = m_runs[name];
    cut(runs, range);
    // After the cut the new run is disjoint from the others, and it is never merged with an equal
    // neighbour.
    runs.emplace(range.location, Run{range.end(), value});
}

void TemporaryAttributes::remove(const QString& name, TextRange range)
{
    auto found = m_runs.find(name);
    if (found == m_runs.end())
        return;
    cut(*found, range);
    // Dropping a name once it has no runs keeps isEmpty accurate.
    if (found->empty())
        m_runs.erase(found);
}

QVariant TemporaryAttributes::value(const QString& name, qsizetype index, TextRange* effectiveRange) const
{
    const auto found = m_runs.constFind(name);
    if (found != m_runs.cend()) {
        auto it = found->upper_bound(index);
        if (it != found->begin()) {
            --it;
            // The preceding run holds `index` only if it ends after it; otherwise `index` falls in
            // a gap.
            if (index < it->second.end) {
                if (effectiveRange)
                    *effectiveRange = TextRange(it->first, it->second.end - it->first);
                return it->second.value;
            }
        }
    }
    if (effectiveRange)
        *effectiveRange = TextRange::notFound();
    return QVariant();
}

QList<std::pair<TextRange, QVariant>> TemporaryAttributes::runs(const QString& name, TextRange range) const
{
    QList<std::pair<TextRange, QVariant>> out;
    const auto found = m_runs.constFind(name);
    if (found == m_runs.cend())
        return out;
    auto it = found->upper_bound(range.location);
    if (it != found->begin())
        --it;
    for (; it != found->end() && it->first < range.end(); ++it)
        if (it->second.end > range.location)
            out.append({TextRange(it->first, it->second.end - it->first), it->second.value});
    return out;
}

QList<TextRange> TemporaryAttributes::gaps(const QString& name, TextRange range) const
{
    QList<TextRange> out;
    qsizetype at = range.location;
    for (const auto& [run, value] : runs(name, range)) {
        if (run.location > at)
            out.append(TextRange(at, run.location - at));
        // Taking the maximum keeps `at` from moving backwards.
        at = std::max(at, run.end());
    }
    if (at < range.end())
        out.append(TextRange(at, range.end() - at));
    return out;
}

void TemporaryAttributes::applyCharacterEdit(TextRange cleared, qsizetype changeInLength)
{
    // Before the edit the cleared stretch ended `changeInLength` earlier.
    const qsizetype oldEnd = cleared.end() - changeInLength;
    for (auto named = m_runs.begin(); named != m_runs.end();) {
        Runs& runs = *named;
        // The max keeps the cut's length at zero or more.
        cut(runs, TextRange(cleared.location, std::max<qsizetype>(oldEnd - cleared.location, 0)));
        if (changeInLength != 0) {
            // Shifted runs are collected in a separate map so their new keys cannot collide with
            // keys the loop has yet to visit. They are then merged back.
            Runs moved;
            for (auto it = runs.begin(); it != runs.end();) {
                if (it->first >= oldEnd && it->first >= cleared.location) {
                    moved.emplace(it->first + changeInLength, Run{it->second.end + changeInLength, it->second.value});
                    it = runs.erase(it);
                } else {
                    ++it;
                }
            }
            runs.merge(moved);
        }
        if (runs.empty())
            named = m_runs.erase(named);
        else
            ++named;
    }
}
