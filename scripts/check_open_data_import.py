#!/usr/bin/env python3
"""Imports every league file of an open-data folder, one file a run, and checks its tables.

Usage: scripts/check_open_data_import.py TOOL FOLDER [CLUBS]

Every result file (*.txt, *.json) outside cups/ and clubs/ that is no club, stadium or props list
is imported alone with `TOOL import-openfootball`, with the league code its path gives (country
from the repository's folder or the file's name, level from its leading digit: "2025-26/
2-bundesliga2.txt" of deutschland/ is "de.2", "france/2025-26_fr1.txt" "fr.1", "2025-26/en.1.json"
"en.1") when the table knows it, else with a spare league id, and with the folder CLUBS's club
list of the country ("de.clubs.txt") when there is one. The script prints each refusal, then counts the
files taken, and for each taken season counts the final table again from its games document, on
its own (points per win and the order of clubs level on points by country and year, written out
here a second time, with the points deductions the importer wrote), and compares it with the
last table the importer wrote. Where clubs level on points are ordered by their games against each
other (head to head) the order of such clubs is not compared; Brazil's wins come first. Seasons split into a
championship and a relegation round are counted but not compared: their order needs the rounds.
Exits 1 when a file is refused or a table differs.
"""
import os
import re
import subprocess
import sys
import tempfile
from fractions import Fraction

# First season (its first year) with 3 points a win, and with goal difference before average.
RULES = {
    "de": (1995, 1969), "eng": (1981, 1976), "sco": (1994, 1971), "at": (1995, 0),
    "es": (1995, 0), "it": (1994, 0), "fr": (1994, 0), "nl": (1995, 0), "pt": (1995, 0),
    "tr": (1987, 0), "br": (1995, 0),
}
# First season (its first year) whose clubs level on points are ordered by head to head, by the
# league's code or its country's.
HEAD_TO_HEAD = {"es.1": 1995, "it.1": 2005, "tr": 2010}
# First season (its first year) whose clubs level on points are ordered by wins first.
WINS_FIRST = {"br": 2003}
PREFIXES = {"de": "de", "eng": "eng", "es": "es", "it": "it", "fr": "fr", "nl": "nl",
            "pt": "pt", "sco": "sco", "tr": "tr", "at": "at", "br": "br"}


# Countries by the folder of a repository laid out by league levels ("deutschland/2025-26/...").
REPOSITORIES = {"deutschland": "de", "england": "eng", "austria": "at", "espana": "es",
                "italy": "it", "brazil": "br", "argentina": "ar"}
KNOWN = {"de.1", "de.2", "de.3", "eng.1", "eng.2", "eng.3", "eng.4", "eng.5", "es.1", "es.2",
         "it.1", "it.2", "fr.1", "fr.2", "nl.1", "nl.2", "pt.1", "pt.2", "sco.1", "sco.2", "at.1",
         "at.2", "tr.1", "br.1", "be.1", "gr.1", "no.1"}
SPARE_LEAGUE = "51"


def league_code(path):
    """The open data's code of the file's league ("de.1"), or "" when its path gives none."""
    name = os.path.basename(path)
    parts = path.split(os.sep)
    json = re.match(r"^([a-z]+)\.([0-9])\.json$", name)
    if json:
        return ("eng" if json.group(1) == "en" else json.group(1)) + "." + json.group(2)
    coded = re.match(r"^[0-9]{4}(?:-[0-9]{2})?_([a-z]+?)([0-9])\.txt$", name)
    if coded:
        return coded.group(1) + "." + coded.group(2)
    if re.match(r"^(duit|oost)[0-9]+\.txt$", name):
        return {"duit": "de", "oost": "at"}[name[:4]] + ".1"
    if re.match(r"^eng[0-9]{4}-premierleague\.txt$", name) or name.startswith("o1__"):
        return ("eng" if name.startswith("eng") else "at") + ".1"
    country = next((REPOSITORIES[p] for p in reversed(parts) if p in REPOSITORIES), "")
    level = re.match(r"^([0-9])-", name)
    if name.startswith("brasileirao-serie"):
        return "br." + str("abcd".index(name[-5]) + 1)
    return country + "." + level.group(1) if country and level else ""


def document(path):
    text = open(path, encoding="latin-1").read()
    parts = text.split("$")
    columns = [c.split(",")[0] for c in parts[1].split(";")[1:] if c]
    rows = [dict(zip(columns, r.split(","))) for r in parts[2].split(";") if r]
    return rows


def league_files(folder):
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if d not in ("cups", "clubs")]
        for name in sorted(files):
            if not (name.endswith(".txt") or name.endswith(".json")):
                continue
            if ".clubs" in name or ".stadiums" in name or name in ("SOURCES.md", "LICENSE.md"):
                continue
            yield os.path.join(root, name)


def country_of(path):
    code = league_code(path)
    if code:
        return code.split(".")[0]
    name = os.path.basename(path)
    if os.path.basename(os.path.dirname(path)) in ("de", "eng"):
        return os.path.basename(os.path.dirname(path))
    return PREFIXES.get(name.split("-")[0].split("_")[0], "")


def since(table, code, first_year):
    country = code.split(".")[0]
    start = table.get(code, table.get(country))
    return start is not None and first_year >= start


def count_table(games, code, first_year, deducted):
    country = code.split(".")[0]
    three, difference = RULES.get(country, (0, 0))
    win = 3 if first_year >= three else 2
    rows = {}
    for game in games:
        for team in (game["teamh"], game["teamg"]):
            rows.setdefault(team, [0, 0, 0, 0, 0, 0, 0])
        if not game["result"]:
            continue
        home, guest = (int(x) for x in game["result"].split(":"))
        for team, scored, conceded in ((game["teamh"], home, guest), (game["teamg"], guest, home)):
            row = rows[team]
            row[0] += 1
            row[4] += scored
            row[5] += conceded
            if scored > conceded:
                row[1] += 1
                row[6] += win
            elif scored == conceded:
                row[2] += 1
                row[6] += 1
            else:
                row[3] += 1
    for team, points in deducted.items():
        if team in rows:
            rows[team][6] -= points
    head_to_head = since(HEAD_TO_HEAD, code, first_year)
    wins_first = since(WINS_FIRST, code, first_year)

    def key(item):
        team, r = item
        if head_to_head:
            return (-r[6],)
        tie = (Fraction(r[4], r[5]) if r[5] else Fraction(10**9 + r[4])) \
            if first_year < difference else r[4] - r[5]
        return (-r[6], -r[1], -tie, -r[4]) if wins_first else (-r[6], -tie, -r[4])
    return rows, key


def deductions(out):
    path = os.path.join(out, "deductions.txt")
    deducted = {}
    if os.path.isfile(path):
        for row in document(path):
            deducted[row["team"]] = deducted.get(row["team"], 0) + int(row["points"])
    return deducted


def command(tool, path, out, clubs):
    code = league_code(path)
    words = [tool, "import-openfootball", "--out", out]
    club_list = os.path.join(clubs, code.split(".")[0] + ".clubs.txt") if clubs and code else ""
    if os.path.isfile(club_list):
        words += ["--clubs", club_list]
    words += ["--league", code if code in KNOWN else SPARE_LEAGUE]
    return words + [path]


def check(tool, path, out, clubs):
    result = subprocess.run(command(tool, path, out, clubs), capture_output=True, text=True)
    if result.returncode != 0:
        return "refused", result.stderr.strip().splitlines()[-1]
    problems = []
    teams = {r["id"]: r["name"] for r in document(os.path.join(out, "teams.txt"))}
    for name in os.listdir(out):
        if not name.startswith("games"):
            continue
        games = document(os.path.join(out, name))
        tables = document(os.path.join(out, "tables" + name[len("games"):]))
        if not games:
            continue
        season = int(games[0]["season"])
        first_year = season if "br" == country_of(path) else season - 1
        days = sorted({int(g["day"]) for g in games})
        if len(games) > len(teams) * (len(teams) - 1):
            return "taken (split, not compared)", ""
        code = league_code(path) or country_of(path)
        rows, key = count_table(games, code, first_year, deductions(out))
        last = [t for t in tables if int(t["day"]) == days[-1]]
        for table in last:
            mine = rows[table["team"]]
            theirs = [int(table["games"]), int(table["wins"]), int(table["draws"]),
                      int(table["looses"])] + [int(x) for x in table["goals"].split(":")] + \
                     [int(table["points"])]
            if mine != theirs:
                problems.append(f"{teams[table['team']]}: {theirs} against {mine}")
        order = sorted(rows.items(), key=key)
        positions = {t["team"]: int(t["position"]) for t in last}
        for place, (team, _) in enumerate(order, 1):
            neighbours = [k for k, r in order if key((k, r)) == key((team, rows[team]))]
            if len(neighbours) == 1 and positions[team] != place:
                problems.append(f"{teams[team]} is {positions[team]}., counted {place}.")
    return ("differs", "; ".join(problems)) if problems else ("taken", "")


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    clubs = sys.argv[3] if len(sys.argv) > 3 else ""
    counts = {}
    failed = False
    for path in league_files(folder):
        with tempfile.TemporaryDirectory() as out:
            outcome, detail = check(tool, path, out, clubs)
        counts[outcome] = counts.get(outcome, 0) + 1
        if outcome in ("refused", "differs"):
            failed = True
            print(f"{outcome}: {os.path.relpath(path, folder)}: {detail}")
    print(", ".join(f"{n} {outcome}" for outcome, n in sorted(counts.items())))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
