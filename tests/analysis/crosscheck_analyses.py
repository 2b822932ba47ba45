#!/usr/bin/env python3
"""Cross-check of the five analyses across bids against a second, independent model.

The check run writes the findings of the analyses across bids (计算错误, the bills against the
majority, unbalanced prices, identical prices between bidders, fee rates) into three tables of
the CheckDatabase.  This tool builds many small random tenders, writes each into a copy of the
empty CheckDatabase, lets the program analyse it (`veredo-benchmark analyses DATABASE`) and
recomputes the same findings here from the raw import rows (the main materials among them),
written from the rules alone and not from the C++ code.  The two are compared as sets of
findings keyed by (label, bid, unit project, item code) with their key values, the pair table,
and the counts of catalogue rows 14 to 18.

The tenders are made to collide: bidders copy each other's lines, prices differ by amounts
around the rounding allowance, quantities are equal within 1e-7 relative or not, codes are
split over rows, missing or extra, values are NULL, texts carry stray spaces, decimals and fee
rates are written in every odd way.  Each case has its own seed, so a disagreement is
reproducible; the first case of every kind of disagreement is shrunk to a few rows and printed.

Usage: crosscheck_analyses.py BENCHMARK_PROGRAM TEMPLATE [CASES] [SEED]
Exit status 0 when program and model agree on every case, 1 otherwise.
"""

import itertools
import math
import os
import random
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

PRICE_THRESHOLD = 30.0   # 单价偏离均价百分比, the default of 设置.ini
SHARE_THRESHOLD = 30     # 报价雷同百分比, a whole percent
RATIO_SPREAD = 0.5       # 比例报价离散百分比
RATIO_KEYS = 10          # 比例报价最少项数
CORRELATION = 0.9        # 偏差同步相关系数
CORRELATION_KEYS = 20    # 偏差同步最少项数
ANOMALIES = 2            # 相同异常处数
MATERIAL_DIGITS = 4      # 主材同价最少有效位数
EVEN_PERCENT = 0.01      # 等差报价允许偏差百分比
EVEN_RUN = 4             # 等差报价最少家数

ITEM_COLUMNS = ["项目编码", "项目名称", "计量单位", "工程量", "单价", "合价", "文件名称"]
FEE_COLUMNS = ["名称编号", "工程名称", "合价小数保留位", "单价小数保留位", "规费费率", "文件名称"]
TOTAL_COLUMNS = ["表号", "专业工程", "分部分项清单合计", "含税总计", "文件名称"]
MATERIAL_COLUMNS = ["材料名称", "单位", "单价", "数量", "名称键", "单位键", "文件名称"]
TABLES = {
    "工程项目简介表": ["项目名称", "投标人", "文件名称"],
    "专业工程列表": FEE_COLUMNS,
    "总价汇总表": TOTAL_COLUMNS,
    "清单计价表": ITEM_COLUMNS,
    "措施费表": ITEM_COLUMNS,
    "主材表": MATERIAL_COLUMNS,
}


# --------------------------------------------------------------------------------------------
# Small helpers shared by the model.
# --------------------------------------------------------------------------------------------

def num(value):
    """NULL amounts count as 0."""
    return 0.0 if value is None else float(value)


# Names, units and fee rates that are not numbers are compared trimmed.  Setting
# CROSSCHECK_UNTRIMMED=1 models them compared as written, to see past that one difference.
TRIM_TEXTS = os.environ.get("CROSSCHECK_UNTRIMMED", "") != "1"


def text(value):
    """A text as compared, NULL as the empty text."""
    value = "" if value is None else str(value)
    return value.strip() if TRIM_TEXTS else value


def cents(value):
    """A value to the cent, rounded half away from zero."""
    return int(math.copysign(math.floor(abs(value) * 100 + 0.5 + 1e-9), value))


def ascii_trim(value):
    """A text without the ASCII blanks around it, NULL as the empty text."""
    return "" if value is None else str(value).strip(" \t\n\r\v\f")


def round2(value):
    return math.copysign(math.floor(abs(value) * 100 + 0.5 + 1e-9) / 100, value)


def same_quantity(a, b):
    """Quantities are the same within 1e-6 relative."""
    return abs(a - b) <= 1e-6 * max(abs(a), abs(b))


def decimals(value):
    """合价小数保留位 / 单价小数保留位: 2 when missing or not a number."""
    try:
        number = float(str(value).strip())
    except (TypeError, ValueError):
        return 2
    if not math.isfinite(number) or number != int(number):
        return 2
    return int(number)


def fee_rate(value):
    """A 规费费率 as a number when it reads as one, else as trimmed text."""
    try:
        number = float(str(value).strip())
        if math.isfinite(number):
            return ("n", number)
    except (TypeError, ValueError):
        pass
    return ("t", "" if value is None else str(value).strip())


def same_rate(a, b):
    if a[0] != b[0]:
        return False
    return abs(a[1] - b[1]) <= 1e-9 if a[0] == "n" else a[1] == b[1]


def split_file_name(name):
    """'bid\\unit project' into bid and unit project."""
    if "\\" in name:
        bid, unit = name.split("\\", 1)
        return bid, unit
    return name, ""


def is_priced_item(code):
    code = code or ""
    return not (code.startswith("系数项目") or code.startswith("单列未计价材"))


# --------------------------------------------------------------------------------------------
# The model: the five analyses from the raw rows of a CheckDatabase.
# A finding is a dict with 'key' = (label, bid, unit project, code) and its values.
# --------------------------------------------------------------------------------------------

def model(db, against=None):
    """The findings of the five analyses, the pairs, the catalogue counts and the screens.
    With a reference, `against` gives per bid the findings against the tender bill a pair can
    share ({bid: {(unit, code): [(label, value)]}}): they take the place of analysis 2's."""
    con = sqlite3.connect(db)
    rows = {t: [dict(zip(["rowid"] + c, r)) for r in con.execute(
        "SELECT rowid, %s FROM %s ORDER BY rowid" % (", ".join(c), t))]
        for t, c in TABLES.items()}
    con.close()

    bids = set()
    for table in TABLES:
        for r in rows[table]:
            if r["文件名称"] is not None:
                bids.add(split_file_name(r["文件名称"])[0])
    B = len(bids)

    # The unit project settings of each bid: the first 专业工程列表 row naming it.
    settings = {}
    for r in rows["专业工程列表"]:
        if r["文件名称"] is None:
            continue
        settings.setdefault((r["文件名称"], r["工程名称"] or ""), r)

    def places(bid, unit):
        s = settings.get((bid, unit))
        return (decimals(s["合价小数保留位"]), decimals(s["单价小数保留位"])) if s else (2, 2)

    items = []
    for r in rows["清单计价表"]:
        if r["文件名称"] is None or not is_priced_item(r["项目编码"]):
            continue
        bid, unit = split_file_name(r["文件名称"])
        items.append(dict(r, bid=bid, unit=unit, code=r["项目编码"] or ""))
    measures = []
    for r in rows["措施费表"]:
        if r["文件名称"] is None:
            continue
        bid, unit = split_file_name(r["文件名称"])
        measures.append(dict(r, bid=bid, unit=unit, code=r["项目编码"] or ""))

    findings = {}

    def add(label, bid, unit, code, **values):
        key = (label, bid, unit, code)
        assert key not in findings, key
        findings[key] = values

    # 1. 计算错误: the rows of a (bid, unit project, code) that are off, items before measures.
    calc = {}
    for r in items + measures:
        dt, dp = places(r["bid"], r["unit"])
        q, p, t = num(r["工程量"]), num(r["单价"]), num(r["合价"])
        allowed = 0.5 * 10 ** -dt + 0.5 * 10 ** -dp * abs(q) + 1e-9
        if abs(t - p * q) > allowed:
            k = (r["bid"], r["unit"], r["code"])
            f = calc.setdefault(k, {"工程量": 0.0, "单价": p, "合价": 0.0, "计算合价": 0.0,
                                    "差额": 0.0})
            f["工程量"] += q
            f["合价"] += t
            f["计算合价"] += p * q
            f["差额"] += t - p * q
    for (bid, unit, code), f in calc.items():
        add("计算错误", bid, unit, code, **f)

    # 分部分项合计不符: a 总价汇总表 row of a unit project the bid's 专业工程列表 names.
    for r in rows["总价汇总表"]:
        bid, unit = r["文件名称"], r["专业工程"] or ""
        if bid is None or (bid, unit) not in settings:
            continue
        own = [i for i in items if i["bid"] == bid and i["unit"] == unit]
        total = sum(num(i["合价"]) for i in own)
        dt, _ = places(bid, unit)
        if abs(total - num(r["分部分项清单合计"])) > (len(own) + 1) * 0.5 * 10 ** -dt:
            add("分部分项合计不符", bid, unit, "", 合价=num(r["分部分项清单合计"]), 计算合价=total)

    # Per bid and key: quantity, quantity-weighted price, name and unit texts.
    lines = {}
    for i in items:
        lines.setdefault((i["unit"], i["code"]), {}).setdefault(i["bid"], []).append(i)
    per = {}
    for key, by_bid in lines.items():
        for bid, rs in by_bid.items():
            qs = [num(r["工程量"]) for r in rs]
            ps = [num(r["单价"]) for r in rs]
            sq = sum(qs)
            price = (sum(p * q for p, q in zip(ps, qs)) / sq) if sq != 0 else sum(ps) / len(ps)
            per[key, bid] = {"q": sq, "p": price,
                             "names": frozenset(text(r["项目名称"]) for r in rs),
                             "units": frozenset(text(r["计量单位"]) for r in rs)}
    has_unit = set(settings) | {(i["bid"], i["unit"]) for i in items}
    units = sorted({u for _, u in has_unit})

    # 2. The bills against the majority.
    if B >= 3:
        for key, by_bid in sorted(lines.items()):
            unit, code = key
            listing = sorted(by_bid)
            k = len(listing)
            if 2 * k > B:
                for bid in sorted(bids - set(listing)):
                    if (bid, unit) in has_unit:
                        add("缺项", bid, unit, code)
                majority = None
                for bid in listing:
                    q = per[key, bid]["q"]
                    if 2 * sum(same_quantity(q, per[key, o]["q"]) for o in listing) > k:
                        majority = q
                        break
                if majority is not None:
                    for bid in listing:
                        if not same_quantity(per[key, bid]["q"], majority):
                            add("工程量与多数不同", bid, unit, code, 工程量=per[key, bid]["q"],
                                多数工程量=majority)
                texts = {}
                for field in ("names", "units"):
                    counts = {}
                    for bid in listing:
                        counts[per[key, bid][field]] = counts.get(per[key, bid][field], 0) + 1
                    top = [s for s, c in counts.items() if 2 * c > k]
                    texts[field] = top[0] if top else None
                for bid in listing:
                    if any(texts[f] is not None and per[key, bid][f] != texts[f]
                           for f in ("names", "units")):
                        add("名称或单位与多数不同", bid, unit, code)
            elif 2 * k < B:
                for bid in listing:
                    add("增项", bid, unit, code, 工程量=per[key, bid]["q"], 单价=per[key, bid]["p"])

    # 3. Unbalanced prices: the bids with a non-zero price, against the mean of the others.
    if B >= 3:
        for key, by_bid in sorted(lines.items()):
            priced = [b for b in sorted(by_bid) if per[key, b]["p"] != 0]
            if len(priced) < 3:
                continue
            for bid in priced:
                p = per[key, bid]["p"]
                mean = sum(per[key, o]["p"] for o in priced if o != bid) / (len(priced) - 1)
                deviation = round2((p - mean) / mean * 100)
                if abs(deviation) > PRICE_THRESHOLD:
                    add("单价偏离均价", bid, key[0], key[1], 单价=p, 平均单价=mean,
                        偏差百分比=deviation)

    # 5. Fee rates: the rate more than half of the bids having the unit project hold.
    if B >= 3:
        for unit in units:
            having = sorted(b for b in bids if (b, unit) in has_unit)
            rates = {b: fee_rate(settings[b, unit]["规费费率"])
                     for b in having if (b, unit) in settings}
            majority = None
            for r in rates.values():
                if 2 * sum(same_rate(r, o) for o in rates.values()) > len(having):
                    majority = r
                    break
            if majority is None:
                continue
            for bid, r in sorted(rates.items()):
                if not same_rate(r, majority):
                    add("规费费率与多数不同", bid, unit, "",
                        工程量=r[1] if r[0] == "n" else None,
                        多数工程量=majority[1] if majority[0] == "n" else None)

    # 4. Identical prices and identical mistakes, every pair of bids.
    def mistakes(bid):
        """(unit, code) -> the comparable findings of analyses 1 and 2 of one bid."""
        out = {}
        for (label, b, unit, code), f in findings.items():
            if b != bid:
                continue
            if label == "计算错误":
                value = cents(f["差额"])
            elif label == "工程量与多数不同":
                value = f["工程量"]
            elif label == "名称或单位与多数不同":
                value = (per[(unit, code), b]["names"], per[(unit, code), b]["units"])
            elif label == "增项":
                value = (f["工程量"], cents(f["单价"]))
            elif label == "缺项":
                value = None
            else:
                continue
            if against is None or label == "计算错误":
                out.setdefault((unit, code), []).append((label, value))
        for key, found in (against or {}).get(bid, {}).items():
            out.setdefault(key, []).extend(found)
        return out

    def same_mistake(x, y):
        if x[0] != y[0]:
            return False
        if x[0] in ("工程量与多数不同", "工程量不符"):
            return same_quantity(x[1], y[1])
        if x[0] == "增项":
            return same_quantity(x[1][0], y[1][0]) and x[1][1] == y[1][1]
        return x[1] == y[1]

    # Import order: the bids as 工程项目简介表 names them, then as the other tables meet them.
    order = []
    for table in ("工程项目简介表", "专业工程列表", "总价汇总表", "清单计价表", "措施费表", "主材表"):
        for r in rows[table]:
            if r["文件名称"] is not None:
                b = split_file_name(r["文件名称"])[0] \
                    if table in ("清单计价表", "措施费表", "主材表") else r["文件名称"]
                if b not in order:
                    order.append(b)
    rank = {b: i for i, b in enumerate(order)}

    pairs = {}
    if B >= 2:
        own = {b: mistakes(b) for b in bids}
        zero = {b: {key for key in lines if (key, b) in per and per[key, b]["p"] == 0}
                for b in bids}
        # Per key: the non-zero prices, how many share each to the cent, whether most share
        # one (a fixed price), the median.
        keyinfo = {}
        for key in lines:
            pr = {b: per[key, b]["p"] for b in lines[key]
                  if per[key, b]["p"] != 0 and math.isfinite(per[key, b]["p"])}
            cs = {b: cents(p) for b, p in pr.items()}
            sharing = {b: sum(1 for o in cs if cs[o] == cs[b]) for b in cs}
            allowed = max(2, len(pr) // 2)
            fixed = any(v > allowed for v in sharing.values())
            centre = median(list(pr.values()))
            if len(pr) == 3 and all(p > 0 for p in pr.values()):
                centre = math.exp(sum(math.log(p) for p in pr.values()) / 3)
            keyinfo[key] = (pr, cs, sharing, allowed, fixed, centre)
        # Main materials (name and unit keys, as written when the import left them out): per
        # pair, those both price the same to the cent at a rare price, not one every bid
        # pricing the material gives, with at least four significant digits.
        by_material = {}
        for r in rows["主材表"]:
            if r["文件名称"] is None or r["单价"] is None or cents(float(r["单价"])) == 0:
                continue
            name = ascii_trim(r["名称键"] if r["名称键"] is not None else r["材料名称"])
            unit = ascii_trim(r["单位键"] if r["单位键"] is not None else r["单位"])
            by_material.setdefault((name, unit), {}).setdefault(
                cents(float(r["单价"])), set()).add(split_file_name(r["文件名称"])[0])
        material_pairs = {}
        for material, prices in by_material.items():
            pricing = set().union(*prices.values())
            for value, sharing in prices.items():
                if 2 <= len(sharing) <= max(2, len(pricing) // 2) and len(sharing) < len(pricing) \
                        and len(str(abs(value)).rstrip("0")) >= MATERIAL_DIGITS:
                    for pair in itertools.combinations(sorted(sharing), 2):
                        material_pairs.setdefault(frozenset(pair), set()).add(material)
        for a, b in itertools.combinations(sorted(bids, key=lambda x: rank[x]), 2):
            common = identical = rare = 0
            ratios, xs, ys = [], [], []
            for key in lines:
                pr, cs, sharing, allowed, fixed, med = keyinfo[key]
                if a not in pr or b not in pr:
                    continue
                common += 1
                if cs[a] == cs[b]:
                    identical += 1
                    rare += sharing[a] <= allowed
                if fixed:
                    continue
                ratios.append(pr[a] / pr[b])
                if len(pr) >= 3 and pr[a] > 0 and pr[b] > 0 and med > 0:
                    xs.append(math.log(pr[a] / med))
                    ys.append(math.log(pr[b] / med))
            shared_keys = {key for key in set(own[a]) & set(own[b])
                           if any(same_mistake(x, y) for x in own[a][key] for y in own[b][key])}
            materials = len(material_pairs.get(frozenset((a, b)), ()))
            anomalies = len(shared_keys | (zero[a] & zero[b])) + materials
            rules = set()
            if common > 0 and rare * 100 >= SHARE_THRESHOLD * common:
                rules.add("罕见相同单价")
            ratio = spread = None
            if ratios and len(ratios) >= RATIO_KEYS:
                ratio = median(ratios)
                mad = median([abs(r - ratio) for r in ratios])
                if ratio != 0:
                    spread = mad / abs(ratio) * 100
                    if spread < RATIO_SPREAD:
                        rules.add("比例报价")
            correlation = None
            if len(xs) >= CORRELATION_KEYS:
                correlation = pearson(xs, ys)
                if correlation is not None and correlation >= CORRELATION:
                    rules.add("偏差同步")
            if anomalies >= ANOMALIES:
                rules.add("相同异常")
            pairs[frozenset((a, b))] = {
                "投标文件一": a,
                "共同项数": common, "相同单价项数": identical,
                "相同单价比例": identical * 100.0 / common if common else None,
                "相同错误数": len(shared_keys), "检查结果": "报价雷同" if rules else "",
                "罕见相同项数": rare,
                "罕见相同比例": rare * 100.0 / common if common else None,
                "比例报价": ratio, "比例离散": spread, "偏差同步": correlation,
                "偏差同步项数": len(xs), "相同异常数": anomalies, "规则": frozenset(rules),
                # 说明 names the materials among the anomalies of a pair 相同异常 flags
                "主材同价": materials if "相同异常" in rules else 0}

    # The screens of the bids' totals: 含税总计 summed per 文件名称 (NULL as ''), non-zero ones,
    # in the order of their first row.
    sums = {}
    for r in rows["总价汇总表"]:
        name = r["文件名称"] or ""
        sums[name] = sums.get(name, 0.0) + num(r["含税总计"])
    screens = tender_screens([(name, v) for name, v in sums.items() if v != 0])
    counts = [sum(1 for k in findings if k[0] in labels) for labels in (
        ("计算错误", "分部分项合计不符"),
        ("缺项", "增项", "工程量与多数不同", "名称或单位与多数不同"),
        ("单价偏离均价",),
        ("规费费率与多数不同",))]
    counts.insert(3, sum(1 for p in pairs.values() if p["检查结果"]))
    return findings, pairs, counts, screens


def median(values):
    if not values:
        return 0.0
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def pearson(xs, ys):
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    syy = sum((y - my) ** 2 for y in ys)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    if sxx <= 1e-300 or syy <= 1e-300:
        return None
    return max(-1.0, min(1.0, sxy / math.sqrt(sxx * syy)))


def tender_screens(totals):
    """{筛查项目: (数值, flagged, bids)} for at least 4 non-zero totals, else {}."""
    if len(totals) < 4:
        return {}
    ordered = sorted(totals, key=lambda t: t[1])   # stable: first rows first on ties
    b = [v for _, v in ordered]
    n = len(b)
    mean = sum(b) / n

    def sd(values):
        m = sum(values) / len(values)
        return math.sqrt(sum((v - m) ** 2 for v in values) / (len(values) - 1))

    m2 = sum((v - mean) ** 2 for v in b) / n
    m3 = sum((v - mean) ** 3 for v in b) / n
    m4 = sum((v - mean) ** 4 for v in b) / n

    def ratio(x, y):
        try:
            value = x / y
        except ZeroDivisionError:
            return None
        return value if math.isfinite(value) else None

    out = {"变异系数": (ratio(sd(b), mean), False, ""),
           "相对距离": (ratio(b[1] - b[0], sd(b[1:])), False, ""),
           "偏度": (ratio(m3, m2 ** 1.5), False, ""),
           "峰度": ((m4 / (m2 * m2) - 3) if m2 != 0 else None, False, "")}

    def agree(x, y):
        return abs(x - y) <= EVEN_PERCENT / 100 * max(abs(x), abs(y))

    def longest(steps):
        best, start = (0, 0), 0
        for i in range(len(steps)):
            if i > start and not agree(steps[i - 1], steps[i]):
                start = i
            if i - start + 2 > best[1]:
                best = (start, i - start + 2)
        return best

    run = longest([b[i] - b[i - 1] for i in range(1, n)])
    by_ratio = longest([b[i] / b[i - 1] for i in range(1, n)])
    if by_ratio[1] > run[1]:
        run = by_ratio
    flagged = run[1] >= EVEN_RUN
    names = "、".join(name for name, _ in ordered[run[0]:run[0] + run[1]]) if flagged else ""
    out["等差报价"] = (float(run[1]), flagged, names)
    return out


# --------------------------------------------------------------------------------------------
# What the program wrote.
# --------------------------------------------------------------------------------------------

def program_results(db):
    con = sqlite3.connect(db)
    findings, duplicates = {}, []
    for r in con.execute("SELECT 检查结果, 投标文件, 单位工程, 项目编码, 工程量, 单价, 合价, "
                         "计算合价, 差额 FROM 计算检查结果"):
        key = (r[0], r[1], r[2] or "", r[3] or "")
        if key in findings:
            duplicates.append(key)
        findings[key] = dict(zip(["工程量", "单价", "合价", "计算合价", "差额"], r[4:]))
    for r in con.execute("SELECT 检查结果, 投标文件, 单位工程, 项目编码, 工程量, 多数工程量, "
                         "单价, 平均单价, 偏差百分比 FROM 横向对比结果"):
        key = (r[0], r[1], r[2] or "", r[3] or "")
        if key in findings:
            duplicates.append(key)
        findings[key] = dict(zip(["工程量", "多数工程量", "单价", "平均单价", "偏差百分比"], r[4:]))
    pairs = {}
    for r in con.execute("SELECT 投标文件一, 投标文件二, 共同项数, 相同单价项数, 相同单价比例, "
                         "相同错误数, 检查结果, 罕见相同项数, 罕见相同比例, 比例报价, 比例离散, "
                         "偏差同步, 偏差同步项数, 相同异常数, 说明 FROM 雷同分析结果"):
        key = frozenset((r[0], r[1]))
        if key in pairs:
            duplicates.append(("pair",) + tuple(sorted(key)))
        pairs[key] = dict(zip(["投标文件一", "共同项数", "相同单价项数", "相同单价比例",
                               "相同错误数", "检查结果", "罕见相同项数", "罕见相同比例", "比例报价",
                               "比例离散", "偏差同步", "偏差同步项数", "相同异常数"],
                              (r[0],) + r[2:14]))
        pairs[key]["规则"] = frozenset(rule for rule in ("罕见相同单价", "比例报价", "偏差同步",
                                                         "相同异常") if rule in (r[14] or ""))
        named = re.search(r"含主材同价(\d+)种", r[14] or "")
        pairs[key]["主材同价"] = int(named.group(1)) if named else 0
    screens = {}
    for r in con.execute("SELECT 筛查项目, 数值, 检查结果, 相关投标 FROM 总价筛查结果 ORDER BY 次序"):
        screens[r[0]] = (r[1], r[2] == "等差报价", r[3] or "")
    counts = [r[0] for r in con.execute("SELECT 错误数量 FROM 目录表 WHERE ID BETWEEN 14 AND 18 "
                                        "ORDER BY ID")]
    con.close()
    return findings, pairs, counts, duplicates, screens


# Which values of a finding the rules fix, per label.
COMPARED = {
    "计算错误": ["工程量", "单价", "合价", "计算合价", "差额"],
    "分部分项合计不符": ["合价", "计算合价"],
    "缺项": [],
    "名称或单位与多数不同": [],
    "工程量与多数不同": ["工程量", "多数工程量"],
    "增项": ["工程量", "单价"],
    "单价偏离均价": ["单价", "平均单价", "偏差百分比"],
    "规费费率与多数不同": ["工程量", "多数工程量"],
}


# Pair figures stored rounded, and how far from the exact value that may leave them.
ROUNDED = {"相同单价比例": 0.005, "罕见相同比例": 0.005, "比例报价": 0.5e-6, "比例离散": 0.5e-4,
           "偏差同步": 0.5e-4}


def close(a, b):
    if a is None or b is None:
        return a is None and b is None
    return abs(a - b) <= 1e-6 * max(1.0, abs(a), abs(b))


def compare(db, seen=None):
    """The disagreements between model and program on one database: (kind, detail) pairs,
    kind being what shrinking keeps reproducing.  `seen` counts the model's findings by
    label, to show what the random tenders exercise."""
    mine, my_pairs, my_counts, my_screens = model(db)
    if seen is not None:
        for key in mine:
            seen[key[0]] = seen.get(key[0], 0) + 1
        seen["报价雷同"] = seen.get("报价雷同", 0) + sum(
            1 for p in my_pairs.values() if p["检查结果"])
        for p in my_pairs.values():
            for rule in p["规则"]:
                seen[rule] = seen.get(rule, 0) + 1
            if p["主材同价"]:
                seen["主材同价"] = seen.get("主材同价", 0) + 1
        if my_screens.get("等差报价", (0, False))[1]:
            seen["等差报价"] = seen.get("等差报价", 0) + 1
    theirs, their_pairs, their_counts, duplicates, their_screens = program_results(db)
    out = []
    for key in duplicates:
        out.append((("duplicate", key[0]), "program wrote %r twice" % (key,)))
    for key in sorted(set(mine) | set(theirs)):
        if key not in theirs:
            out.append((("missing", key[0]), "model finds %r %s, program does not"
                        % (key, fmt(mine[key]))))
        elif key not in mine:
            out.append((("extra", key[0]), "program finds %r %s, model does not"
                        % (key, fmt(theirs[key]))))
        else:
            for field in COMPARED[key[0]]:
                if not close(mine[key].get(field), theirs[key].get(field)):
                    out.append((("value", key[0], field), "%r %s: model %r, program %r"
                                % (key, field, mine[key][field], theirs[key][field])))
    for key in sorted(set(my_pairs) | set(their_pairs), key=sorted):
        name = "/".join(sorted(key))
        if key not in their_pairs or key not in my_pairs:
            out.append((("pair row",), "pair %s listed by %s only"
                        % (name, "model" if key in my_pairs else "program")))
            continue
        for field, value in my_pairs[key].items():
            other = their_pairs[key][field]
            if field in ROUNDED:
                # stored rounded
                ok = close(value, other) or (value is not None and other is not None
                                             and abs(value - other) <= ROUNDED[field] + 1e-9)
            else:
                ok = value == other
            if not ok:
                out.append((("pair", field), "pair %s %s: model %r, program %r"
                            % (name, field, value, other)))
    for name in sorted(set(my_screens) | set(their_screens)):
        if name not in my_screens or name not in their_screens:
            out.append((("screen row",), "screen %s listed by %s only"
                        % (name, "model" if name in my_screens else "program")))
            continue
        (value, flagged, names), (other, their_flag, their_names) = \
            my_screens[name], their_screens[name]
        if not (close(value, other) or (value is not None and other is not None
                                        and abs(value - other) <= 0.5e-4 + 1e-9)):
            out.append((("screen", name), "screen %s: model %r, program %r"
                        % (name, value, other)))
        if (flagged, names) != (their_flag, their_names):
            out.append((("screen flag", name), "screen %s: model %r, program %r"
                        % (name, (flagged, names), (their_flag, their_names))))
    if my_counts != their_counts:
        out.append((("counts",), "目录表 14-18: model %r, program %r" % (my_counts, their_counts)))
    return out


def fmt(values):
    return "{" + ", ".join("%s=%s" % (k, round(v, 6) if isinstance(v, float) else v)
                           for k, v in values.items()) + "}"


# --------------------------------------------------------------------------------------------
# Random tenders.
# --------------------------------------------------------------------------------------------

BID_NAMES = ["投标甲.bsj", "投标乙.bsj", "投标丙.bsj", "投标丁.bsj", "投标戊.bsj", "投标己.bsj"]
UNIT_NAMES = ["土建工程", "安装工程", "装饰工程"]
NAMES = ["挖土方", "回填方", "砌砖墙", "混凝土", "钢筋", "模板", "散水", "油漆", "涂料", "防水"]
UNITS = ["m3", "m2", "t", "m", "个", "项"]
MATERIALS = [("中砂", "m3"), ("中砂 ", "m3"), ("中砂", ""), ("商品混凝土 C30", "m3"),
             ("钢筋 HRB400 Φ12", "t"), ("电力电缆", "m")]
MEASURE_CODES = ["011701001001", "011702001001", "011707001001", "011708001001"]
PLACES = ["2", "2", "2", "2", "0", "3", "x", None, "1"]
RATES = ["4.5", "4.5", "4.5", "4.5", "4.50", " 4.5", "4.0", "abc", " abc", None, "3.9", "3.90",
         ""]


def generate(seed):
    rng = random.Random(seed)
    bids = BID_NAMES[:rng.randint(2, 6)]
    units = rng.sample(UNIT_NAMES, rng.randint(1, 3))
    t = {name: [] for name in TABLES}
    for b in bids:
        t["工程项目简介表"].append({"项目名称": "测试工程", "投标人": b[:4], "文件名称": b})

    # Who copies whom, and how much.
    source = {}
    for i, b in enumerate(bids):
        source[b] = rng.choice(bids[:i]) if i and rng.random() < 0.5 else None
    copying = {b: rng.choice([0.3, 0.6, 0.95]) for b in bids}
    factor = {b: rng.choice([1.0, rng.uniform(0.85, 1.15)]) for b in bids}

    # The bill of each unit project and the settings of each bid in it.
    bill, settings = {}, {}
    for u in units:
        n = rng.randint(5, 40)
        codes = rng.sample(range(1, 999), n)
        base_rate = rng.choice(RATES[:4] + ["3.9"])
        bill[u] = []
        for c in codes:
            bill[u].append({
                "code": "01%04d%06d" % (c, rng.randint(1, 3)),
                "name": rng.choice(NAMES), "unit": rng.choice(UNITS),
                "q": round(rng.uniform(1, 500), rng.choice([0, 2, 3])),
                "p": round(rng.uniform(5, 2000), 2),
                "listed": rng.choice([0.97, 0.97, 0.97, 0.9, 0.6, 0.3]),
            })
        for b in bids:
            if rng.random() < 0.85:
                dt, dp = rng.choice(PLACES), rng.choice(PLACES)
                rate = base_rate if rng.random() < 0.7 else rng.choice(RATES)
                settings[b, u] = (dt, dp)
                t["专业工程列表"].append({"名称编号": "1", "工程名称": u, "合价小数保留位": dt,
                                      "单价小数保留位": dp, "规费费率": rate, "文件名称": b})

    def places(b, u):
        dt, dp = settings.get((b, u), (None, None))
        return decimals(dt), decimals(dp)

    def total_of(b, u, q, p):
        """合价 as written: right to its decimals, or off by some multiple of the allowance."""
        dt, dp = places(b, u)
        if rng.random() < 0.03:
            return None
        total = round(num(q) * num(p), dt)
        if rng.random() < 0.1:
            allowed = 0.5 * 10 ** -dt + 0.5 * 10 ** -dp * abs(num(q))
            total = round(total + rng.choice([-1, 1]) * allowed *
                          rng.choice([0.5, 0.9, 1.1, 1.5, 3, 50]), 6)
        return total

    def own_lines(b, u, line):
        q = line["q"]
        roll = rng.random()
        if roll < 0.1:
            q = round(q * rng.uniform(0.5, 1.5), 2)
        elif roll < 0.2:
            q = q * (1 + rng.uniform(-1e-7, 1e-7))
        elif roll < 0.23:
            q = None
        elif roll < 0.26:
            q = 0.0
        p = round(line["p"] * factor[b], 2)
        roll = rng.random()
        if roll < 0.2:
            p = line["p"]
        elif roll < 0.3:
            p = round(line["p"] * rng.choice([0.5, 0.69, 0.7, 0.71, 1.29, 1.3, 1.31, 2.0]), 2)
        elif roll < 0.36:
            p = round(line["p"] + rng.choice([-1, 1]) * rng.choice([0.001, 0.004, 0.005, 0.006,
                                                                    0.01]), 3)
        elif roll < 0.39:
            p = None
        elif roll < 0.42:
            p = 0.0
        name, unit = line["name"], line["unit"]
        roll = rng.random()
        if roll < 0.04:
            name += " "
        elif roll < 0.07:
            name = " " + name
        elif roll < 0.1:
            name = rng.choice(NAMES)
        roll = rng.random()
        if roll < 0.04:
            unit = rng.choice(UNITS)
        elif roll < 0.06:
            unit += " "
        elif roll < 0.08:
            unit = None
        pieces = [(q, p)]
        if rng.random() < 0.1 and q is not None:
            first = round(q * rng.uniform(0.2, 0.8), 2)
            other = p if rng.random() < 0.5 or p is None else round(p + rng.uniform(-5, 5), 2)
            pieces = [(first, p), (q - first, other)]
        return [{"项目编码": line["code"], "项目名称": name, "计量单位": unit, "工程量": pq,
                 "单价": pp, "合价": total_of(b, u, pq, pp), "文件名称": b + "\\" + u}
                for pq, pp in pieces]

    written = {}   # (bid, unit) -> item rows, for copying and for the subtotals
    for b in bids:
        for u in units:
            has = (b, u) in settings or rng.random() < 0.5
            rows = []
            if has and rng.random() > 0.05:
                src = written.get((source[b], u), []) if source[b] else []
                for line in bill[u]:
                    copied = [r for r in src if r["项目编码"] == line["code"]]
                    if copied and rng.random() < copying[b]:
                        rows += [dict(r, 文件名称=b + "\\" + u) for r in copied]
                    elif rng.random() < line["listed"]:
                        rows += own_lines(b, u, line)
            if rng.random() < 0.2:
                rng.shuffle(rows)
            written[b, u] = rows
            t["清单计价表"] += rows
            # Rows every analysis leaves out, with nonsense in them.
            if rng.random() < 0.3:
                t["清单计价表"].append({"项目编码": "系数项目%d" % rng.randint(1, 9),
                                     "项目名称": "超高降效", "计量单位": "项", "工程量": 1.0,
                                     "单价": 123.0, "合价": 77.0, "文件名称": b + "\\" + u})
            if rng.random() < 0.3:
                t["清单计价表"].append({"项目编码": "单列未计价材", "项目名称": "钢材",
                                     "计量单位": "t", "工程量": 2.0, "单价": 100.0,
                                     "合价": 150.0, "文件名称": b + "\\" + u})
            if not has:
                continue
            for code in rng.sample(MEASURE_CODES, rng.randint(0, 3)) + (
                    [rng.choice(bill[u])["code"]] if rng.random() < 0.2 else []):
                q = rng.choice([1.0, 1.0, round(rng.uniform(1, 100), 2), None])
                p = rng.choice([round(rng.uniform(100, 50000), 2), None])
                t["措施费表"].append({"项目编码": code, "项目名称": "措施", "计量单位": "项",
                                   "工程量": q, "单价": p, "合价": total_of(b, u, q, p),
                                   "文件名称": b + "\\" + u})
    for b in bids:
        grand = 0.0
        for u in units:
            if not written[b, u] and (b, u) not in settings:
                continue
            if rng.random() < 0.1:
                continue
            s = sum(num(r["合价"]) for r in written[b, u])
            n = len(written[b, u])
            if rng.random() < 0.4:
                dt, _ = places(b, u)
                s += rng.choice([-1, 1]) * (n + 1) * 0.5 * 10 ** -dt * rng.choice(
                    [0.3, 0.9, 1.1, 2, 100])
            s = round(s, 6)
            grand += s
            t["总价汇总表"].append({"表号": "1", "专业工程": u, "分部分项清单合计": s,
                                 "含税总计": s, "文件名称": b})
        t["总价汇总表"].append({"表号": "1", "专业工程": "合计",
                             "分部分项清单合计": grand + rng.choice([0, 0, 7]),
                             "含税总计": grand, "文件名称": b})
    # Main materials, in some unit projects of some bids: a few names and units (the keys as
    # the import writes them, now and then left out), priced from a short list of prices so
    # that bids meet on a price, round and short prices among them.
    for name, unit in rng.sample(MATERIALS, rng.randint(0, len(MATERIALS))):
        common = rng.choice([128.0, 3.3, 65.96, 470.45, 4025.5, 12345.67,
                             round(rng.uniform(10, 9000), 2)])
        for b in bids:
            for u in units:
                if rng.random() < 0.4:
                    continue
                roll = rng.random()
                price = common if roll < 0.35 else \
                    round(common * rng.uniform(0.9, 1.1), 2) if roll < 0.8 else \
                    rng.choice([0.0, None, 4025.5, round(rng.uniform(1, 50), 2)])
                keyed = rng.random() < 0.8
                t["主材表"].append({"材料名称": name, "单位": unit, "单价": price,
                                  "数量": rng.choice([0, 1.5, 20]),
                                  "名称键": name.strip() if keyed else None,
                                  "单位键": unit if keyed else None, "文件名称": b + "\\" + u})
    # Some tenders get totals in even steps (or ratios) over a few bids, through a row that
    # adjusts each chosen bid's 含税总计 to its target.
    if len(bids) >= 4 and rng.random() < 0.3:
        chosen = rng.sample(bids, rng.randint(3, len(bids)))
        base, step = rng.uniform(1e5, 1e7), rng.uniform(1e3, 1e5)
        geometric = rng.random() < 0.5
        for i, b in enumerate(chosen):
            target = base * (1 + step / base) ** i if geometric else base + i * step
            if rng.random() < 0.2:
                target += rng.choice([-1, 1]) * step * rng.choice([1e-5, 3e-4])
            have = sum(num(r["含税总计"]) for r in t["总价汇总表"] if r["文件名称"] == b)
            t["总价汇总表"].append({"表号": "1", "专业工程": "调整", "分部分项清单合计": None,
                                 "含税总计": target - have, "文件名称": b})
    return t


# --------------------------------------------------------------------------------------------
# Running the program on a tender, and shrinking a disagreement to a few rows.
# --------------------------------------------------------------------------------------------

def write_database(template, path, tables):
    shutil.copyfile(template, path)
    con = sqlite3.connect(path)
    for table, rows in tables.items():
        for r in rows:
            con.execute("INSERT INTO %s (%s) VALUES (%s)" % (
                table, ", ".join(r), ", ".join("?" * len(r))), list(r.values()))
    con.commit()
    con.close()


def run_case(program, template, work, tables, seen=None):
    db = os.path.join(work, "case.mdb")
    write_database(template, db, tables)
    done = subprocess.run([program, "analyses", db], capture_output=True, text=True)
    if done.returncode != 0:
        return [(("program failed",), done.stderr.strip()[:300])]
    return compare(db, seen)


def shrink(program, template, work, tables, kind, budget=600):
    """Drop rows one by one while the disagreement of this kind remains."""
    tables = {k: list(v) for k, v in tables.items()}
    changed = True
    while changed and budget > 0:
        changed = False
        for table in TABLES:
            i = len(tables[table]) - 1
            while i >= 0 and budget > 0:
                trial = dict(tables)
                trial[table] = tables[table][:i] + tables[table][i + 1:]
                budget -= 1
                if any(k == kind for k, _ in run_case(program, template, work, trial)):
                    tables = trial
                    changed = True
                i -= 1
    return tables


def show_rows(tables):
    lines = []
    for table, rows in tables.items():
        for r in rows:
            lines.append("    %s %s" % (table, {k: v for k, v in r.items() if v is not None}))
    return "\n".join(lines)


def compare_cases(cases, seed, generate, run, explain=None):
    """Runs cases random tenders (seeds seed * 100003 + n) through run(work, tables, seen),
    which returns the disagreements as (kind, detail) and counts the model's findings in seen;
    prints the model's findings and the first case of each kind of disagreement with up to
    three details, then explain(work, kind, tables) of that case when given. 0 when program and
    model agree, else 1."""
    first = {}      # kind -> (case seed, tables, details)
    tally = {}
    seen = {}       # label -> findings of the model over all cases
    with tempfile.TemporaryDirectory() as work:
        for n in range(cases):
            case_seed = seed * 100003 + n
            tables = generate(case_seed)
            for kind, detail in run(work, tables, seen):
                tally[kind] = tally.get(kind, 0) + 1
                if kind not in first:
                    first[kind] = (case_seed, tables, [])
                if first[kind][0] == case_seed and len(first[kind][2]) < 3:
                    first[kind][2].append(detail)
        print("model findings over all cases: " +
              ", ".join("%s %d" % item for item in sorted(seen.items())))
        if not first:
            print("%d cases: program and model agree" % cases)
            return 0
        print("%d cases: %d kinds of disagreement" % (cases, len(first)))
        for kind, (case_seed, tables, details) in first.items():
            print("\n== %s: %d times; first in case seed %d" % (kind, tally[kind], case_seed))
            for d in details:
                print("  " + d)
            if explain:
                explain(work, kind, tables)
    return 1


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    program, template = argv[1], argv[2]
    cases = int(argv[3]) if len(argv) > 3 else 300
    seed = int(argv[4]) if len(argv) > 4 else 1

    def explain(work, kind, tables):
        small = shrink(program, template, work, tables, kind)
        print("  shrunk to:")
        print(show_rows(small))
        for k, d in run_case(program, template, work, small):
            if k == kind:
                print("  -> " + d)

    return compare_cases(
        cases, seed, generate,
        lambda work, tables, seen: run_case(program, template, work, tables, seen), explain)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
