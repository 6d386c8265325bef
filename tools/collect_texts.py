#!/usr/bin/env python3
"""Collects the numbered user texts quoted in a folder of Markdown documents and writes the
text table (number<TAB>text, one per line, sorted by number).

Usage: collect_texts.py SOURCE_DIR OUTPUT.tsv [--fresh]

Recognised forms: `text 346 ("...")`, `4257 "..."` (tables), `string 3490 "..."`, `text number 1133 ("...")`,
`1420 is "..."`, `"#3450" "..."`, `LoadResText`(2039) ("..."), and lists such as
`texts 1805 to 1811 ("a", "b", ...)` or `texts 1515 and 1516 ("a", "b")` when the count
matches. Texts holding double quotes stand between « and ». A number found with two different
texts is reported on stderr; the most frequent text wins, ties go to the first one found.
Numbers of the existing OUTPUT table that the documents do not quote are kept (texts added
by hand because code needs them) unless --fresh is given.
"""
import re
import sys
from collections import Counter, OrderedDict
from pathlib import Path

LOW, HIGH = 1, 5999
KEYWORD = r"(?:texts?(?: numbers?)?|strings?|resources?|numbered texts?)"
NUM_LIST = r"(\d{1,4}(?:\s*(?:,|and|to|or|,\s*and)\s*\d{1,4})*)"


def read_quoted(s, i):
    """Reads a quoted text starting at s[i]; returns (text, end) or None."""
    if i >= len(s):
        return None
    if s[i] == "«":
        j = s.find("»", i + 1)
        if j < 0:
            return None
        return s[i + 1:j], j + 1
    if s[i] != '"':
        return None
    j = i + 1
    while True:
        k = s.find('"', j)
        if k < 0:
            return None
        inner = s[i + 1:k]
        nxt = s[k + 1] if k + 1 < len(s) else ""
        # A quote followed by a letter opens an inner quotation; inner quotes come in pairs.
        if not nxt.isalnum() and inner.count('"') % 2 == 0:
            return inner, k + 1
        j = k + 1


QUOTE_WORDS = r"(?:a|one|another) (?:double[- ]quot(?:e|ation mark)|closing double[- ]quote)(?: character)?"
JOIN = r"(?:\s*,\s*(?:and\s+|then\s+)?|\s+and\s+|\s+followed by\s+)"


def read_piece(s, i):
    """One piece of a described text: a quoted text (optionally introduced by "the words" or
    "the characters") or the words for one double quote. Returns (text, end, is_quote_word)."""
    m = re.match(QUOTE_WORDS, s[i:])
    if m:
        return '"', i + m.end(), True
    m = re.match(r"a blank\b", s[i:])
    if m:
        return " ", i + m.end(), True
    m = re.match(r"the (?:words|characters) ", s[i:])
    j = i + m.end() if m else i
    q = read_quoted(s, j)
    if q is None:
        return None
    if m and re.match(r"\s*between double quotation marks", s[q[1]:]):
        end = q[1] + re.match(r"\s*between double quotation marks", s[q[1]:]).end()
        return '"' + q[0] + '"', end, True
    return q[0], q[1], False


def read_text(s, i):
    """Like read_quoted, but also understands texts described piece by piece, such as
    ""Kolonne " followed by a double quote, "F", a double quote and "/Kategorie"" or "a double
    quotation mark, the characters " enthalten" and a double quotation mark", and the doubled
    quotes of `"Traubenanteil von ""` and `"" in Prozent"`. A quoted piece is only joined
    behind the words for a double quote, so lists of separate texts stay apart."""
    if s[i:i + 2] == '""' and re.match(r" [A-Za-zÄÖÜäöü]", s[i + 2:i + 4]):
        q = read_quoted(s, i + 1)
        if q is None:
            return None
        return '"' + q[0], q[1]
    piece = read_piece(s, i)
    if piece is None:
        return None
    value, end, last_was_quote = piece
    if not last_was_quote and s[end:end + 1] == '"' and not s[end + 1:end + 2].isalnum():
        return value + '"', end + 1
    while True:
        m = re.match(JOIN, s[end:])
        if not m:
            break
        nxt = read_piece(s, end + m.end())
        if nxt is None or (not nxt[2] and not last_was_quote):
            break
        value += nxt[0]
        end = nxt[1]
        last_was_quote = nxt[2]
    return value, end


def read_quoted_list(s, i):
    """Reads `("a", "b", ...)` at s[i]; returns the list or None."""
    if i >= len(s) or s[i] != "(":
        return None
    items = []
    i += 1
    while True:
        q = read_quoted(s, i)
        if q is None:
            return None
        items.append(q[0])
        i = q[1]
        m = re.match(r"\s*,\s*", s[i:])
        if m:
            i += m.end()
            continue
        return items if i < len(s) and s[i] == ")" else None


def expand_numbers(text):
    nums = []
    parts = re.split(r"\s*(,\s*and|,|and|or)\s*", text)
    for p in parts:
        if p in (",", "and", "or") or p.startswith(","):
            continue
        m = re.fullmatch(r"(\d+)\s*to\s*(\d+)", p)
        if m:
            a, b = int(m.group(1)), int(m.group(2))
            if b < a or b - a > 60:
                return None
            nums.extend(range(a, b + 1))
        elif p.isdigit():
            nums.append(int(p))
        else:
            return None
    return nums


TEXT_TABLE_KEYS = {"no.", "no", "number", "nr.", "text", "id"}


def collect(path, found):
    text = path.read_text(encoding="utf-8")
    table_header = None
    for line_no, line in enumerate(text.splitlines(), 1):
        where = f"{path.name}:{line_no}"
        # Tables whose first column holds text numbers: `| 556 | "..." |`.
        if not line.startswith("|"):
            table_header = None
        elif table_header is None:
            table_header = [c.strip().lower() for c in line.strip("|").split("|")]
        elif (table_header[0] in TEXT_TABLE_KEYS and len(table_header) > 1
              and table_header[1].startswith(("text", "content", "wording"))):
            m = re.match(r"^\|\s*([\d, ]+?)\s*\|\s*", line)
            if m:
                nums = expand_numbers(m.group(1)) or []
                values = []
                i = m.end()
                while True:
                    q = read_text(line, i)
                    if not q:
                        break
                    values.append(q[0])
                    sep = re.match(r"\s*,\s*", line[q[1]:])
                    if not sep:
                        break
                    i = q[1] + sep.end()
                # One text for several numbers, or one text each.
                if len(values) == 1:
                    values = values * len(nums)
                if values and len(values) == len(nums):
                    for n, v in zip(nums, values):
                        if LOW <= n <= HIGH:
                            found.setdefault(n, []).append((v, where))

        def add(num, value):
            if LOW <= num <= HIGH:
                found.setdefault(num, []).append((value, where))

        # Keyword followed by a list of numbers and a parenthesised list of texts.
        for m in re.finditer(r"\b" + KEYWORD + r"\s+" + NUM_LIST + r"\s*", line, re.I):
            nums = expand_numbers(m.group(1))
            if not nums:
                continue
            i = m.end()
            if len(nums) > 1:
                items = read_quoted_list(line, i)
                if items and len(items) == len(nums):
                    for n, v in zip(nums, items):
                        add(n, v)
                continue
            j = i
            mm = re.match(
                r"(?:\(|:\s*|,?\s*(?:which is|which reads|being|is|reads)\s+|,\s*)", line[j:])
            if mm:
                j += mm.end()
            q = read_text(line, j)
            if q:
                add(nums[0], q[0])
        # `1420 is "..."` right after a sentence break or an opening parenthesis.
        for m in re.finditer(r"(?:^|[(;:]\s*|\.\s+)(\d{2,4}) is ", line):
            q = read_text(line, m.end())
            if q:
                add(int(m.group(1)), q[0])
        # `Text 99 holds ... ("DE,Deutsch")`
        for m in re.finditer(r"\b[Tt]ext (\d{2,4}) holds [^(\"]{0,80}\(", line):
            q = read_text(line, m.end())
            if q:
                add(int(m.group(1)), q[0])
        # A bare number right before its text, as in tables: `4257 "Verkette ..."`.
        for m in re.finditer(r'(?<![\w"#.,\-/])(\d{3,4}) (?=["«])', line):
            before = line[:m.start()].rstrip().lower()
            if before.endswith(("error", "fehler", "code", "size", "=", "with")):
                continue
            q = read_text(line, m.end())
            if q and int(m.group(1)) >= 99 and not re.fullmatch(r"[\d /.,]*", q[0]):
                add(int(m.group(1)), q[0])
        # A bare number before its parenthesised text: `751 ("&Beenden")`; rights bits look
        # the same, so powers of two on lines about bits or rights are left out.
        for m in re.finditer(r'(?<![\w"#.\-/])(\d{3,4}) \((?=["«])', line):
            n = int(m.group(1))
            if line[:m.start()].rstrip().endswith("to"):
                continue
            if n & (n - 1) == 0 and re.search(r"\b(bits?|rights?)\b", line):
                continue
            q = read_text(line, m.end())
            # Only a single text in the parentheses; a list belongs to a range before it.
            if q and n >= 99 and line[q[1]:q[1] + 1] == ")":
                add(n, q[0])
        # The text first, its number behind it: `"Sichern" (text number 4770)`, `"Datei" (3013)`.
        for m in re.finditer(r'["»]\s*\((?:numbered text |text number |text )?(\d{3,4})\)', line):
            end = m.start() + 1
            # Walk back to the opening quote of this text.
            if line[m.start()] == "»":
                start = line.rfind("«", 0, m.start())
                if start >= 0:
                    add(int(m.group(1)), line[start + 1:m.start()])
                continue
            close = m.start()
            start = line.rfind('"', 0, close)
            while start >= 0:
                inner = line[start + 1:close]
                if inner.count('"') % 2 == 0 and (start == 0 or line[start - 1] in " (|"):
                    add(int(m.group(1)), inner)
                    break
                start = line.rfind('"', 0, start)
        # Window codes: "#3450" "Caption", "#3450", "Caption", "#3450" ("Caption"),
        # "#2102"/"#2106" "Caption".
        for m in re.finditer(r'"#(\d{1,4})"((?:/"#\d{1,4}")*)\s*,?\s*(?:\((?:text )?)?', line):
            q = read_text(line, m.end())
            if q and not q[0].startswith("#"):
                add(int(m.group(1)), q[0])
                for extra in re.findall(r"\d+", m.group(2)):
                    add(int(extra), q[0])
        # `LoadResText`(2039) ("...")
        for m in re.finditer(r"LoadResText`?\s*\(\s*(\d{1,4})\s*\)\s*\(?", line):
            q = read_text(line, m.end())
            if q:
                add(int(m.group(1)), q[0])


def main():
    args = sys.argv[1:]
    fresh = "--fresh" in args
    args = [a for a in args if a != "--fresh"]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    src, out = Path(args[0]), Path(args[1])
    found = OrderedDict()
    for path in sorted(src.glob("*.md")):
        collect(path, found)
    table = {}
    conflicts = 0
    for num, hits in found.items():
        counts = Counter(v for v, _ in hits)
        best = max(counts.values())
        choice = next(v for v, _ in hits if counts[v] == best)
        table[num] = choice
        if len(counts) > 1:
            conflicts += 1
            print(f"conflict {num}: chose «{choice}»", file=sys.stderr)
            for v, where in hits:
                print(f"    {where}: «{v}»", file=sys.stderr)
    if not fresh and out.exists():
        for line in out.read_text(encoding="utf-8").splitlines():
            num, _, value = line.partition("\t")
            if num.isdigit() and int(num) not in table:
                table[int(num)] = value
    for v in table.values():
        if "\t" in v or "\n" in v:
            raise SystemExit("a text holds a tab or line break")
    with out.open("w", encoding="utf-8", newline="\n") as f:
        for num in sorted(table):
            f.write(f"{num}\t{table[num]}\n")
    print(f"{len(table)} texts, {conflicts} conflicts", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
