/*
 * Builds one self-contained HTML page of triage charts in three pieces that must be emitted in
 * order. Begin gives the head, the filter form and the opening of a JSON array inside a script
 * element. AddReport appends one compact row per report, numbering simulators, titles, versions
 * and signatures through capped name tables and sharing identical problem lists. End closes the
 * array, writes the facts those numbers point into, and appends the script that draws every table
 * in the browser. The rows and the facts are the script's only input, so their layout here and in
 * kScript must change together.
 */
#include "triage/HtmlPage.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "triage/CreatedDate.h"
#include "triage/OutsideText.h"

using namespace std::string_view_literals;

namespace {
// The page up to the rows: its style sheet, the filter fields, and the empty boxes the script
// fills by id. It ends inside an opened JSON array, so only AddReport rows may follow it. The
// Content-Security-Policy lets the page load nothing from outside and run only its own inline
// style and script.
constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<title>Tarvik triage</title>
<style>
*{box-sizing:border-box}
body{font:14px/1.4 sans-serif;margin:0 auto;padding:12px;color:#222;max-width:1800px;overflow-wrap:anywhere}
h1{font-size:20px;margin:4px 0}h2{font-size:16px;margin:18px 0 6px;border-bottom:1px solid #ccc}
.filters{display:flex;flex-wrap:wrap;gap:6px 12px;align-items:end;background:#f5f7fa;padding:8px;border-radius:4px}
.filters label{display:flex;flex-direction:column;font-size:12px;color:#555;min-width:0;flex:1 1 140px;max-width:100%}
.filters select,.filters input{font:inherit;width:100%;min-width:0}
.grid{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,440px),1fr));gap:4px 28px}
table{border-collapse:collapse;width:100%;table-layout:fixed}
td,th{padding:2px 4px;vertical-align:top;text-align:left;border-bottom:1px solid #eee}
th{font-size:12px;color:#555;font-weight:normal}
td.n,th.n{text-align:right;font-variant-numeric:tabular-nums;width:5.5em;overflow-wrap:normal}
td.w,th.w{width:9em}
.pick{cursor:pointer;color:#1d4f86}.pick:hover{text-decoration:underline}
.bar{display:grid;grid-template-columns:minmax(0,40%) minmax(0,1fr) 4.5em;gap:6px;align-items:center;margin:2px 0;cursor:pointer}
.bar .name{overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.bar .track{background:#eef1f5;height:14px}.bar .fill{background:#3a6ea5;height:14px;display:block}
.bar .n{text-align:right;font-variant-numeric:tabular-nums}
.weeks{display:flex;align-items:end;gap:2px;height:64px;overflow:hidden}
.weeks span{flex:1 1 0;min-width:1px;background:#3a6ea5;cursor:pointer}
.weekrow{margin:4px 0 10px}.weekrow .label{font-size:12px;color:#555}
.report{border:1px solid #ddd;border-radius:4px;padding:6px 10px;margin:8px 0}
.report .meta{color:#555;font-size:12px}.report ul{margin:4px 0;padding-left:20px}
.kind{font-family:monospace;font-size:12px;background:#f2f2f2;padding:0 4px;margin-right:4px}
.up{color:#a40}.new{color:#a40;font-weight:bold}
@media (max-width:700px){.extra{display:none}td.n,th.n{width:4.8em;font-size:12px}body{padding:8px}}
</style></head><body>
<h1>Tarvik triage</h1>
<p id="read"></p>
<form class="filters" id="filters">
<label>From<input type="date" id="from"></label>
<label>To<input type="date" id="to"></label>
<label>Simulator<select id="sim"></select></label>
<label>Title<select id="title"></select></label>
<label>Kind<select id="kind"></select></label>
<label>Signature<select id="sig"></select></label>
<label><span>&nbsp;</span><button type="button" id="clear">Show every report</button></label>
</form>
<p id="shown"></p>
<h2 id="period"></h2>
<div class="grid">
<div><h3>New in the period, never met before it</h3><div id="new"></div></div>
<div><h3>Rising most against the period before</h3><div id="rising"></div></div>
</div>
<div class="grid">
<div><h2>Kinds by reports affected</h2><div id="kinds"></div></div>
<div><h2>Signatures by reports affected</h2><div id="signatures"></div></div>
</div>
<h2>Each week, the leading kinds (reports)</h2><div id="weekly"></div>
<div class="grid">
<div><h2>Reports by simulator</h2><div id="bysim"></div></div>
<div><h2>Reports by title</h2><div id="bytitle"></div></div>
</div>
<h2>Kind by simulator by title</h2><div id="cross"></div>
<h2>Reports, newest first</h2><p id="listed"></p><div id="reports"></div>
<script type="application/json" id="rows">[)";

// Reads each row as [day or null, simulator, title, version, status, list]; each middle value
// indexes the facts' arrays, and the list is either a number into facts.lists or an inline array
// of signature and count pairs. The filters live in the URL's hash, and each change redraws
// everything from the rows. The period ranked is the one chosen, else the 7 days ending at the
// newest report, compared with as many days just before it. In monday, day 0 is a Thursday: (0 % 7
// + 7 + 3) % 7 is 3, so its Monday is day -3.
constexpr const char* kScript = R"(<script>
(function () {
'use strict';
var rows = JSON.parse(document.getElementById('rows').textContent);
var f = JSON.parse(document.getElementById('facts').textContent);
var DAY = 86400000;
function el(tag, text, cls) { var e = document.createElement(tag); if (text !== undefined) e.textContent = text; if (cls) e.className = cls; return e; }
function dayText(d) { return new Date(d * DAY).toISOString().slice(0, 10); }
function dayOf(text) { var t = Date.parse(text + 'T00:00:00Z'); return isNaN(t) ? null : Math.round(t / DAY); }
function monday(d) { return d - ((d % 7 + 7 + 3) % 7); }
var weekNames = {}; f.weeks.forEach(function (w) { weekNames[w[0]] = w[1]; });
function weekText(m) { return weekNames[m] || 'week of ' + dayText(m); }
function list(r) { var p = r[5]; return typeof p === 'number' ? f.lists[p] : p; }
function pct(n, all) { return all ? ' (' + (100 * n / all).toFixed(1) + '%)' : ''; }
var sigIndex = {}; f.signatures.forEach(function (s, i) { sigIndex[s[1]] = i; });
var kindIndex = {}; f.kinds.forEach(function (k, i) { kindIndex[k] = i; });
var newest = -Infinity, oldest = Infinity;
rows.forEach(function (r) { if (r[0] !== null) { newest = Math.max(newest, r[0]); oldest = Math.min(oldest, r[0]); } });
var state = {};
var names = {from: 1, to: 1, sim: 1, title: 1, kind: 1, sig: 1};
function readHash() {
  state = {};
  location.hash.replace(/^#/, '').split('&').forEach(function (pair) {
    var at = pair.indexOf('='); if (at < 0) return;
    var key = decodeURIComponent(pair.slice(0, at)), value = decodeURIComponent(pair.slice(at + 1));
    if (names[key] && value !== '') state[key] = value;
  });
}
function writeHash() {
  var parts = [];
  Object.keys(names).forEach(function (k) { if (state[k] !== undefined && state[k] !== '') parts.push(k + '=' + encodeURIComponent(state[k])); });
  var hash = parts.length ? '#' + parts.join('&') : '';
  if (location.hash !== hash) history.replaceState(null, '', hash || location.pathname + location.search);
  draw();
}
function pick(key, value) { state[key] = value; writeHash(); }
function options(select, values, every) {
  select.textContent = '';
  var o = el('option', every); o.value = ''; select.appendChild(o);
  values.forEach(function (v) { var x = el('option', v); x.value = v; select.appendChild(x); });
}
// What the filters other than the period ask of a row.
function matches(r) {
  if (state.sim !== undefined && f.simulators[r[1]] !== state.sim) return false;
  if (state.title !== undefined && f.titles[r[2]] !== state.title) return false;
  if (state.kind === undefined && state.sig === undefined) return true;
  var p = list(r), k = kindIndex[state.kind], s = sigIndex[state.sig];
  var kindFound = state.kind === undefined, sigFound = state.sig === undefined;
  for (var i = 0; i < p.length; i += 2) {
    if (p[i] === s) sigFound = true;
    if (f.signatures[p[i]][0] === k) kindFound = true;
  }
  return kindFound && sigFound;
}
function tally(map, key, problems) { var t = map[key] || (map[key] = {reports: 0, problems: 0, before: 0, first: Infinity, versions: {}}); return t; }
function rankTable(target, entries, all, key, label) {
  target.textContent = '';
  if (!entries.length) { target.appendChild(el('p', 'none')); return; }
  var table = el('table'), head = el('tr');
  // On a phone's width the period before, the first day met and the versions give way to the name.
  [[label, ''], ['reports', 'n'], ['problems', 'n'], ['before', 'n extra'], ['change', 'n'], ['first met', 'w extra'], ['Tarvik', 'extra']].forEach(function (h) { head.appendChild(el('th', h[0], h[1])); });
  table.appendChild(head);
  entries.slice(0, 50).forEach(function (e) {
    var t = e[1], tr = el('tr'), name = el('td', e[0], 'pick');
    name.addEventListener('click', function () { pick(key, e[0]); });
    tr.appendChild(name);
    tr.appendChild(el('td', t.reports + pct(t.reports, all), 'n'));
    tr.appendChild(el('td', String(t.problems), 'n'));
    tr.appendChild(el('td', String(t.before), 'n extra'));
    var change = t.reports - t.before;
    tr.appendChild(el('td', (change > 0 ? '+' : '') + change, change > 0 ? 'n up' : 'n'));
    tr.appendChild(el('td', t.first === Infinity ? '' : dayText(t.first), 'w extra'));
    tr.appendChild(el('td', Object.keys(t.versions).join(', '), 'extra'));
    table.appendChild(tr);
  });
  target.appendChild(table);
  if (entries.length > 50) target.appendChild(el('p', '... and ' + (entries.length - 50) + ' more'));
}
function bars(target, entries, key) {
  target.textContent = '';
  var most = 1; entries.forEach(function (e) { most = Math.max(most, e[1]); });
  entries.slice(0, 40).forEach(function (e) {
    var bar = el('div', undefined, 'bar'), fill = el('span', undefined, 'fill'), track = el('span', undefined, 'track');
    var name = el('span', e[0], 'name'); name.title = e[0];
    fill.style.width = (100 * e[1] / most) + '%'; track.appendChild(fill);
    bar.appendChild(name); bar.appendChild(track); bar.appendChild(el('span', String(e[1]), 'n'));
    bar.addEventListener('click', function () { pick(key, e[0]); });
    target.appendChild(bar);
  });
  if (!entries.length) target.appendChild(el('p', 'none'));
}
function sorted(map) {
  return Object.keys(map).map(function (k) { return [k, map[k]]; }).sort(function (a, b) {
    return b[1].reports - a[1].reports || b[1].problems - a[1].problems || (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0);
  });
}
function draw() {
  ['from', 'to', 'sim', 'title', 'kind', 'sig'].forEach(function (k) { document.getElementById(k).value = state[k] || ''; });
  var from = state.from !== undefined ? dayOf(state.from) : null, to = state.to !== undefined ? dayOf(state.to) : null;
  // The period ranked: the one chosen, else the last 7 days up to the newest report.
  var first, last, heading;
  if (from !== null || to !== null) {
    last = to !== null ? to : Math.max(newest, from); first = from !== null ? from : Math.min(oldest, last);
    heading = 'Period: ' + dayText(first) + ' to ' + dayText(last) + ' (' + (last - first + 1) + ' days, as chosen)';
  } else if (newest > -Infinity) {
    last = newest; first = newest - 6;
    heading = 'Period: ' + dayText(first) + ' to ' + dayText(last) + ' (the last 7 days up to the newest report)';
  } else { first = 1; last = 0; heading = 'Period: no report has a date, so none is ranked by period'; }
  var length = last - first + 1, chosen = from !== null || to !== null;
  var kinds = {}, sigs = {}, bySim = {}, byTitle = {}, cross = {}, weekly = {}, kindTotals = {};
  var shown = 0, inPeriod = 0, before = 0, undated = 0;
  rows.forEach(function (r) {
    if (!matches(r)) return;
    var d = r[0], p = list(r);
    var isIn = d !== null && d >= first && d <= last, isBefore = d !== null && d < first && d >= first - length;
    var counted = chosen ? isIn : true;
    if (d === null) undated++;
    if (isIn) inPeriod++;
    if (isBefore) before++;
    var seenKinds = {};
    for (var i = 0; i < p.length; i += 2) {
      var s = f.signatures[p[i]], kind = f.kinds[s[0]];
      var entries = [[sigs, s[1]]];
      if (!seenKinds[kind]) { seenKinds[kind] = 0; entries.push([kinds, kind]); }
      seenKinds[kind] += p[i + 1];
      entries.forEach(function (e) {
        var t = tally(e[0], e[1]);
        if (d !== null && d < t.first) t.first = d;
        if (isBefore) t.before++;
        if (isIn) { t.reports++; t.versions[f.versions[r[3]]] = 1; }
      });
      if (isIn) sigs[s[1]].problems += p[i + 1];
      if (s[1] === '(other signatures)') sigs[s[1]].first = -Infinity;
    }
    Object.keys(seenKinds).forEach(function (kind) {
      if (isIn) { kinds[kind].problems += seenKinds[kind]; var key = kind + '\u0000' + f.simulators[r[1]] + '\u0000' + f.titles[r[2]]; cross[key] = (cross[key] || 0) + 1; }
      if (counted && d !== null) { var w = weekly[kind] || (weekly[kind] = {}); var m = monday(d); w[m] = (w[m] || 0) + 1; }
      if (counted) kindTotals[kind] = (kindTotals[kind] || 0) + 1;
    });
    if (!counted) return;
    shown++;
    var sim = f.simulators[r[1]], title = f.titles[r[2]];
    (bySim[sim] = bySim[sim] || {reports: 0, problems: 0}).reports++;
    (byTitle[title] = byTitle[title] || {reports: 0, problems: 0}).reports++;
  });
  document.getElementById('shown').textContent = shown + ' of ' + rows.length + ' reports match' + (chosen ? ' in the period' : '') + (undated && chosen ? '; ' + undated + ' without a date are left out of any period' : '') + '.';
  document.getElementById('period').textContent = heading + ': ' + inPeriod + ' reports; the ' + length + ' days before: ' + before + ' reports';
  var ranked = sorted(sigs).filter(function (e) { return e[1].reports > 0; });
  rankTable(document.getElementById('new'), ranked.filter(function (e) { return e[1].first >= first && e[1].first !== Infinity; }), inPeriod, 'sig', 'signature');
  rankTable(document.getElementById('rising'), ranked.filter(function (e) { return !(e[1].first >= first) && e[0] !== '(other signatures)' && e[1].reports > e[1].before; }).sort(function (a, b) { return (b[1].reports - b[1].before) - (a[1].reports - a[1].before); }), inPeriod, 'sig', 'signature');
  rankTable(document.getElementById('kinds'), sorted(kinds).filter(function (e) { return e[1].reports > 0; }), inPeriod, 'kind', 'kind');
  rankTable(document.getElementById('signatures'), ranked, inPeriod, 'sig', 'signature');
  bars(document.getElementById('bysim'), Object.keys(bySim).map(function (k) { return [k, bySim[k].reports]; }).sort(function (a, b) { return b[1] - a[1]; }), 'sim');
  bars(document.getElementById('bytitle'), Object.keys(byTitle).map(function (k) { return [k, byTitle[k].reports]; }).sort(function (a, b) { return b[1] - a[1]; }), 'title');
  var crossTarget = document.getElementById('cross'); crossTarget.textContent = '';
  var crossRows = Object.keys(cross).map(function (k) { return [k.split('\u0000'), cross[k]]; }).sort(function (a, b) { return b[1] - a[1]; });
  if (crossRows.length) {
    var table = el('table'), head = el('tr');
    [['kind', ''], ['simulator', ''], ['title', ''], ['reports', 'n']].forEach(function (h) { head.appendChild(el('th', h[0], h[1])); });
    table.appendChild(head);
    crossRows.slice(0, 60).forEach(function (c) {
      var tr = el('tr');
      [['kind', c[0][0]], ['sim', c[0][1]], ['title', c[0][2]]].forEach(function (cell) { var td = el('td', cell[1], 'pick'); td.addEventListener('click', function () { pick(cell[0], cell[1]); }); tr.appendChild(td); });
      tr.appendChild(el('td', String(c[1]), 'n')); table.appendChild(tr);
    });
    crossTarget.appendChild(table);
  } else crossTarget.appendChild(el('p', 'none'));
  // The weekly count of the five kinds met in most reports.
  var weeklyTarget = document.getElementById('weekly'); weeklyTarget.textContent = '';
  var leading = Object.keys(kindTotals).sort(function (a, b) { return kindTotals[b] - kindTotals[a]; }).slice(0, 5);
  var mondays = {}; leading.forEach(function (k) { Object.keys(weekly[k] || {}).forEach(function (m) { mondays[m] = 1; }); });
  var weeks = Object.keys(mondays).map(Number).sort(function (a, b) { return a - b; }).slice(-52);
  leading.forEach(function (k) {
    var row = el('div', undefined, 'weekrow'), most = 1, strip = el('div', undefined, 'weeks');
    weeks.forEach(function (m) { most = Math.max(most, (weekly[k] || {})[m] || 0); });
    var label = el('div', k + ': ' + kindTotals[k] + ' reports', 'label pick'); label.addEventListener('click', function () { pick('kind', k); });
    row.appendChild(label);
    weeks.forEach(function (m) {
      var n = (weekly[k] || {})[m] || 0, b = el('span');
      b.style.height = Math.max(1, 64 * n / most) + 'px'; b.title = weekText(m) + ': ' + n;
      b.addEventListener('click', function () { state.from = dayText(m); state.to = dayText(m + 6); writeHash(); });
      strip.appendChild(b);
    });
    row.appendChild(strip); weeklyTarget.appendChild(row);
  });
  if (!leading.length) weeklyTarget.appendChild(el('p', 'none'));
  // The newest reports with their sentences, those the filters choose.
  var target = document.getElementById('reports'); target.textContent = '';
  var listed = 0;
  f.newest.forEach(function (n) {
    var r = rows[n.row];
    if (!matches(r) || (chosen && !(r[0] !== null && r[0] >= first && r[0] <= last))) return;
    listed++;
    var box = el('div', undefined, 'report'), line = el('div');
    line.appendChild(el('b', n.created)); line.appendChild(document.createTextNode(' \u00b7 ' + f.simulators[r[1]] + ' \u00b7 ' + f.titles[r[2]] + ' \u00b7 ' + f.statuses[r[4]]));
    box.appendChild(line);
    box.appendChild(el('div', n.file + ', report ' + n.report + ' \u00b7 ' + n.windows + (n.found !== null ? ' \u00b7 Problems found: ' + n.found : ''), 'meta'));
    var ul = el('ul');
    n.problems.forEach(function (p) { var li = el('li'); li.appendChild(el('span', f.kinds[p[0]], 'kind')); li.appendChild(document.createTextNode(p[1])); ul.appendChild(li); });
    n.notShown.forEach(function (p) { var li = el('li'); li.appendChild(el('span', f.kinds[p[0]], 'kind')); li.appendChild(document.createTextNode('... and ' + p[1] + ' more like these')); ul.appendChild(li); });
    box.appendChild(ul);
    n.repairs.forEach(function (line) { box.appendChild(el('div', line, 'meta')); });
    target.appendChild(box);
  });
  document.getElementById('listed').textContent = 'Of the newest ' + f.newest.length + ' reports, whose sentences the page keeps, ' + listed + ' match; the sheet and the JSON Lines hold every report.';
}
var read = 'Reports read: ' + f.read + ' (' + f.duplicates + ' duplicates met again); ' + f.skipped + ' files skipped, holding no report; ' + f.unreadable + ' could not be read; reports without a date: ' + f.undated + '.';
document.getElementById('read').textContent = read;
options(document.getElementById('sim'), f.simulators.slice().sort(), 'every simulator');
options(document.getElementById('title'), f.titles.slice().sort(), 'every title');
options(document.getElementById('kind'), f.kinds.slice().sort(), 'every kind');
var sigReports = {}; rows.forEach(function (r) { var p = list(r); for (var i = 0; i < p.length; i += 2) sigReports[p[i]] = (sigReports[p[i]] || 0) + 1; });
options(document.getElementById('sig'), Object.keys(sigReports).sort(function (a, b) { return sigReports[b] - sigReports[a]; }).slice(0, 500).map(function (i) { return f.signatures[i][1]; }), 'every signature');
['from', 'to', 'sim', 'title', 'kind', 'sig'].forEach(function (k) {
  document.getElementById(k).addEventListener('change', function () {
    if (k === 'sig' && this.value && !sigReports[sigIndex[this.value]]) return;
    state[k] = this.value || undefined; writeHash();
  });
});
document.getElementById('clear').addEventListener('click', function () { state = {}; writeHash(); });
window.addEventListener('hashchange', function () { readHash(); draw(); });
readHash();
if (!location.hash && f.period) { if (f.period.chosen) { state.from = dayText(f.period.first); state.to = dayText(f.period.last); } }
draw();
})();
</script>
</body></html>
)";

// A count as plain decimal digits, with no separators or exponent, as JSON takes a number; 24
// chars hold the 20 digits of the largest uint64_t.
void AppendNumber(uint64_t value, std::string& text)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// A day number, which is below 0 for days before 1970-01-01; 24 chars hold the sign and the 19
// digits of the lowest long long.
void AppendSigned(long long value, std::string& text)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// A JSON array of the texts in their order, so that a name's place in the array is the number the
// rows give it; an empty vector writes [].
void AppendStrings(const std::vector<std::string>& texts, std::string& out)
{
    out += '[';
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i)
            out += ',';
        AppendScriptJsonString(texts[i], out);
    }
    out += ']';
}

// A missing text is written as kNoName, so the script always meets a string there.
void AppendOptional(const std::optional<std::string>& text, std::string& out)
{
    AppendScriptJsonString(text ? std::string_view(*text) : std::string_view(kNoName), out);
}
} // namespace

// Returns the number a name already has, even after the cap is reached; otherwise it gives the
// name the next number while room is left. Once the table holds m_cap - 1 names, or m_other has
// been added, every new name shares m_other's single number. With m_cap 4: a, b and c get 0, 1 and
// 2; for d, 3 + 1 is not below 4, so m_other is added as 3, and d, e and any later new name all
// get 3. The table never holds more than m_cap names.
size_t HtmlPage::Names::Number(std::string_view name)
{
    const auto found = m_numbers.find(name);
    if (found != m_numbers.end())
        return found->second;
    // The last place of all is kept for the name that stands for the rest.
    if (m_names.size() + 1 < m_cap && m_otherNumber == ~size_t{0}) {
        // The map keeps its own std::string of the name, since name only views text the caller
        // owns.
        m_names.emplace_back(name);
        m_numbers.emplace(std::string(name), m_names.size() - 1);
        return m_names.size() - 1;
    }
    if (m_otherNumber == ~size_t{0}) {
        m_names.push_back(m_other);
        m_otherNumber = m_names.size() - 1;
    }
    return m_otherNumber;
}

// The first piece of the page; it must precede every AddReport and End, whose text continues the
// array it opens.
std::string HtmlPage::Begin() const
{
    return kHead;
}

// Appends one row, [day,simulator,title,version,status,list], to page. The first row is preceded
// only by a line break and later ones by a comma, so the array kHead opened stays valid JSON. The
// numbers given here are places in the tables End writes later, so End must follow this object's
// last AddReport.
void HtmlPage::AddReport(const TriageReport& report, const std::vector<SignatureGroup>& groups, std::string& page)
{
    page += m_firstRow ? "\n["sv : ",\n["sv;
    m_firstRow = false;
    if (report.date) {
        AppendSigned(report.date->day, page);
        // Week labels are kept for at most kMaxWeeks Mondays, and only the first label met for
        // each; the script names any other week by the date of its Monday.
        if (m_weeks.size() < kMaxWeeks)
            m_weeks.try_emplace(MondayOf(report.date->day), report.date->week);
    } else {
        // null marks a report without a date: the script leaves it out of any chosen period but
        // still counts it when no period is chosen.
        page += "null"sv;
    }
    page += ',';
    // A missing simulator, title or version is numbered as kNoName, so every row names one of
    // each.
    AppendNumber(m_simulators.Number(report.simulator ? std::string_view(*report.simulator) : kNoName), page);
    page += ',';
    AppendNumber(m_titles.Number(report.title ? std::string_view(*report.title) : kNoName), page);
    page += ',';
    AppendNumber(m_versions.Number(report.version ? std::string_view(*report.version) : kNoName), page);
    page += ',';
    // The status as its enum number, which indexes the statuses End writes in enum order.
    AppendNumber(static_cast<uint64_t>(report.status), page);
    page += ',';
    // The problems as signature and count pairs, shared by every report naming the same.
    m_list.assign(1, '[');
    for (size_t i = 0; i < groups.size(); ++i) {
        // A signature new to the table makes All() grow by one, and only then is its kind
        // recorded, keeping m_signatureKinds parallel to the names. The shared other-signatures
        // name gets kKindSlots, the extra last entry of the kinds End writes, so the script files
        // it under "(other signatures)" and never ranks it as new or rising.
        const size_t before = m_signatures.All().size();
        const size_t number = m_signatures.Number(groups[i].signature);
        if (m_signatures.All().size() > before)
            m_signatureKinds.push_back(m_signatures.All()[number] == kOtherSignatures ? kKindSlots : groups[i].kind);
        if (i)
            m_list += ',';
        // Each pair is a signature number and its count, so a report with two groups writes, for
        // example, [3,1,7,2].
        AppendNumber(number, m_list);
        m_list += ',';
        AppendNumber(groups[i].count, m_list);
    }
    m_list += ']';
    // Identical list texts share one number: a second report whose list is also [3,1,7,2] writes
    // only the number the first was given, and reports with no groups share []. After
    // kMaxSharedLists distinct lists, each new one is written inline; the script tells the two
    // forms apart by whether the value is a number.
    const auto found = m_listNumbers.find(m_list);
    if (found != m_listNumbers.end()) {
        AppendNumber(found->second, page);
    } else if (m_lists.size() < kMaxSharedLists) {
        m_listNumbers.emplace(m_list, m_lists.size());
        AppendNumber(m_lists.size(), page);
        m_lists.push_back(m_list);
    } else {
        page += m_list;
    }
    page += ']';
}

// The rest of the page: closes the rows array and its script element, writes the facts object the
// row numbers index into, then the drawing script. It reads the tables AddReport filled, so it
// belongs after the last row.
std::string HtmlPage::End(const TriageSummary& summary) const
{
    std::string page = "]</script>\n<script type=\"application/json\" id=\"facts\">{\"read\":";
    AppendNumber(summary.Reports(), page);
    page += ",\"duplicates\":";
    AppendNumber(summary.Duplicates(), page);
    page += ",\"skipped\":";
    AppendNumber(summary.FilesSkipped(), page);
    page += ",\"unreadable\":";
    AppendNumber(summary.FilesUnreadable(), page);
    page += ",\"undated\":";
    AppendNumber(summary.Undated(), page);
    const TriagePeriod& period = summary.Period();
    page += ",\"period\":";
    // A period whose last day comes before its first stands for none and is written as null. The
    // script applies a chosen period as its starting filter only when the URL carries no hash.
    if (period.last >= period.first) {
        page += "{\"first\":";
        AppendSigned(period.first, page);
        page += ",\"last\":";
        AppendSigned(period.last, page);
        page += period.chosen ? ",\"chosen\":true}" : ",\"chosen\":false}";
    } else {
        page += "null";
    }
    page += ",\n\"simulators\":";
    AppendStrings(m_simulators.All(), page);
    page += ",\n\"titles\":";
    AppendStrings(m_titles.All(), page);
    page += ",\n\"versions\":";
    AppendStrings(m_versions.All(), page);
    page += ",\n\"statuses\":[";
    // Every status in enum order, so a row's status number is its index here.
    for (size_t status = 0; status < kStatusCount; ++status)
        page += std::string(status ? "," : "") + "\"" + StatusName(static_cast<ReportStatus>(status)) + "\"";
    page += "],\n\"kinds\":[";
    // kKindSlots + 1 names: the slots in order, then "(other signatures)" at index kKindSlots,
    // matching the kind AddReport gave the other-signatures name.
    for (size_t kind = 0; kind <= kKindSlots; ++kind) {
        page += kind ? ",\"" : "\"";
        page += kind < kKindSlots ? KindSlotId(kind) : "(other signatures)";
        page += '"';
    }
    page += "],\n\"signatures\":[";
    // [kind, name] for each signature in number order; m_signatureKinds has one entry for each,
    // since AddReport pushes one whenever the table grows.
    for (size_t i = 0; i < m_signatures.All().size(); ++i) {
        page += i ? ",\n[" : "[";
        AppendNumber(m_signatureKinds[i], page);
        page += ',';
        AppendScriptJsonString(m_signatures.All()[i], page);
        page += ']';
    }
    page += "],\n\"lists\":[";
    for (size_t i = 0; i < m_lists.size(); ++i) {
        if (i)
            page += ",\n";
        page += m_lists[i];
    }
    // Pairs of a Monday's day number and the week label AddReport kept for it, which the script
    // shows on the weekly bars.
    page += "],\n\"weeks\":[";
    bool first = true;
    for (const auto& [monday, week] : m_weeks) {
        page += first ? "[" : ",[";
        first = false;
        AppendSigned(monday, page);
        page += ",\"" + week + "\"]";
    }
    page += "],\n\"newest\":[";
    first = true;
    // Each of the newest reports with its sentences. The script reads row as an index into the
    // rows array, so the number written must be that report's place in the order its row was
    // added.
    for (const ListedReport& listed : summary.Newest()) {
        const TriageReport& report = listed.report;
        page += first ? "\n{\"row\":" : ",\n{\"row\":";
        first = false;
        AppendNumber(listed.met, page);
        page += ",\"file\":";
        AppendScriptJsonString(listed.place.path, page);
        page += ",\"report\":";
        AppendNumber(listed.place.report, page);
        page += ",\"created\":";
        AppendScriptJsonString(report.created ? std::string_view(*report.created) : "(no date)", page);
        page += ",\"windows\":";
        AppendOptional(report.windows, page);
        page += ",\"found\":";
        if (report.problemsFound)
            AppendNumber(*report.problemsFound, page);
        else
            page += "null";
        page += ",\"problems\":[";
        // Counts the sentences shown for each kind, so that each kind's remainder can be told.
        // With counts[kind] 5 and two sentences of that kind, notShown gets [kind,3]; a kind with
        // no more problems than sentences is left out.
        std::array<uint64_t, kKindSlots> shown = {};
        for (size_t i = 0; i < report.problems.size(); ++i) {
            ++shown[report.problems[i].kind];
            page += i ? ",[" : "[";
            AppendNumber(report.problems[i].kind, page);
            page += ',';
            AppendScriptJsonString(report.problems[i].sentence, page);
            page += ']';
        }
        page += "],\"notShown\":[";
        bool firstKind = true;
        for (size_t kind = 0; kind < kKindSlots; ++kind)
            if (report.counts[kind] > shown[kind]) {
                page += firstKind ? "[" : ",[";
                firstKind = false;
                AppendNumber(kind, page);
                page += ',';
                AppendNumber(report.counts[kind] - shown[kind], page);
                page += ']';
            }
        page += "],\"repairs\":";
        AppendStrings(report.repairs, page);
        page += '}';
    }
    // Closes the facts object and its script element before the drawing script, which reads both
    // by id.
    page += "]}</script>\n";
    page += kScript;
    return page;
}
