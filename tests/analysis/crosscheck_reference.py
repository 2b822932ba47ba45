#!/usr/bin/env python3
"""Cross-check of the analyses against the control price with a second, independent model.

Random small tenders are written with a control price among the BidFiles: the bids are made
from the control price by mutations that hit each rule and miss it narrowly (an item left out
or added, a quantity changed or within 1e-7 relative, a name, description or unit changed or
only written in full-width forms or with a blank, a price half a cent or more above, totals
equal or a cent above, fee and tax rates differing below or at 0.01, a unit project renamed or
missing).  The program sets the control price apart and analyses the database
(`veredo-benchmark analyses DATABASE 控制价.bsj`); the findings are recomputed here from the
rows as generated, written from the rules alone, and compared keyed by
(label, bid, unit project, code) with their values, together with 报价浮动率, the catalogue
counts of rows 19 to 30, and the rest: the bid tables must hold no row of the control price,
and the five analyses between bids must find what crosscheck_analyses' model finds on the
bids alone, without the majority findings of analysis 2.

Usage: crosscheck_reference.py BENCHMARK_PROGRAM TEMPLATE [CASES] [SEED]
Exit status 0 when program and model agree on every case, 1 otherwise.
"""

import math
import os
import random
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import crosscheck_analyses as base  # noqa: E402

REFERENCE = "控制价.bsj"
LABELS = ["漏项", "增项", "工程量不符", "名称不符", "特征不符", "单位不符", "单位工程不在招标清单",
          "单价超控制价", "单位工程总价超控制价", "总价超控制价", "规费费率与控制价不同",
          "税率与控制价不同"]
MAJORITY = {"缺项", "增项", "工程量与多数不同", "名称或单位与多数不同"}


def fold(value):
    """Full-width ASCII forms and the ideographic space to their half-width forms, trimmed."""
    value = "" if value is None else str(value)
    out = []
    for ch in value:
        c = ord(ch)
        if 0xFF01 <= c <= 0xFF5E:
            out.append(chr(c - 0xFEE0))
        elif c == 0x3000:
            out.append(" ")
        else:
            out.append(ch)
    return "".join(out).strip()


def away(value):
    """Rounded half away from zero to a whole number."""
    return int(math.copysign(math.floor(abs(value) + 0.5), value))


def above(bid, reference):
    return away(bid * 1000) - away(reference * 1000) > 5


def rates_differ(a, b):
    return away(a * 100) != away(b * 100)


def rate_number(text):
    text = text.strip()
    import re
    if re.fullmatch(r"[+-]?(\d+\.?\d*|\.\d+)", text):
        return float(text)
    return None


def pct(value):
    return math.copysign(math.floor(abs(value) * 100 + 0.5 + 1e-9) / 100, value)


# --------------------------------------------------------------------------------------------
# The model, from the rows as generated.
# --------------------------------------------------------------------------------------------

def gather(tables):
    """Per file: its keys (unit, code) -> entry, its unit projects, rates and totals."""
    files = {}

    def f(name):
        return files.setdefault(name, {"keys": {}, "units": [], "rates": {}, "totals": []})

    for r in tables["专业工程列表"]:
        x = f(r["文件名称"])
        u = r["工程名称"]
        if u not in x["units"]:
            x["units"].append(u)
        x["rates"].setdefault(u, "" if r["规费费率"] is None else str(r["规费费率"]).strip())
    for r in tables["清单计价表"]:
        if r["文件名称"] is None or not base.is_priced_item(r["项目编码"]):
            continue
        bid, unit = base.split_file_name(r["文件名称"])
        x = f(bid)
        if unit not in x["units"]:
            x["units"].append(unit)
        e = x["keys"].setdefault((unit, r["项目编码"] or ""), {
            "q": 0.0, "qp": 0.0, "p": [], "names": set(), "units": set(), "desc": set()})
        q, p = base.num(r["工程量"]), base.num(r["单价"])
        e["q"] += q
        e["qp"] += q * p
        e["p"].append(p)
        e["names"].add(fold(base.text(r["项目名称"])))
        e["units"].add(fold(base.text(r["计量单位"])))
        e["desc"].add(fold(r.get("说明")))
    for r in tables["总价汇总表"]:
        f(r["文件名称"])["totals"].append(
            (r["专业工程"] or "", base.num(r["含税总计"]), base.num(r.get("税金总计"))))
    return files


def price(e):
    if min(e["p"]) == max(e["p"]):
        return e["p"][0]
    return e["qp"] / e["q"] if e["q"] != 0 else sum(e["p"]) / len(e["p"])


def model(tables):
    files = gather(tables)
    ref = files[REFERENCE]
    bids = [r["文件名称"] for r in tables["工程项目简介表"] if r["文件名称"] != REFERENCE]
    found, rates = {}, {}

    def add(label, bid, unit, code, **values):
        found[(label, bid, unit, code)] = values

    def sums(x, unit=None):
        rows = [t for t in x["totals"] if unit is None or t[0] == unit]
        return sum(t[1] for t in rows), sum(t[2] for t in rows)

    ref_units = {fold(u): u for u in ref["units"]}
    for bid in bids:
        x = files.get(bid, {"keys": {}, "units": [], "rates": {}, "totals": []})
        matched = set()
        for unit in x["units"]:
            r = ref_units.get(fold(unit))
            if r is None:
                add("单位工程不在招标清单", bid, unit, "")
                continue
            matched.add(r)
            for (ru, code), t in ref["keys"].items():
                if ru != r:
                    continue
                e = x["keys"].get((unit, code))
                if e is None:
                    add("漏项", bid, unit, code, 招标工程量=t["q"], 控制价单价=price(t))
                    continue
                values = dict(工程量=e["q"], 招标工程量=t["q"], 单价=price(e), 控制价单价=price(t))
                if not base.same_quantity(e["q"], t["q"]):
                    add("工程量不符", bid, unit, code, **values)
                if e["names"] != t["names"]:
                    add("名称不符", bid, unit, code, **values)
                if e["desc"] != t["desc"]:
                    add("特征不符", bid, unit, code, **values)
                if e["units"] != t["units"]:
                    add("单位不符", bid, unit, code, **values)
                if above(price(e), price(t)):
                    add("单价超控制价", bid, unit, code, 超出比例=pct(
                        (price(e) / price(t) - 1) * 100) if price(t) != 0 else None, **values)
            for (bu, code), e in x["keys"].items():
                if bu == unit and (r, code) not in ref["keys"]:
                    add("增项", bid, unit, code, 工程量=e["q"], 单价=price(e))
            taxed, tax = sums(x, unit)
            rtaxed, rtax = sums(ref, r)
            rates[(bid, unit)] = pct((1 - taxed / rtaxed) * 100) if rtaxed != 0 else None
            if above(taxed, rtaxed):
                add("单位工程总价超控制价", bid, unit, "", 单价=taxed, 控制价单价=rtaxed,
                    超出比例=pct((taxed / rtaxed - 1) * 100) if rtaxed != 0 else None)
            if unit in x["rates"] and r in ref["rates"]:
                a, b = x["rates"][unit], ref["rates"][r]
                na, nb = rate_number(a), rate_number(b)
                if na is not None and nb is not None:
                    differ = rates_differ(na, nb)
                else:
                    differ = (na is None) != (nb is None) or a != b
                if differ:
                    add("规费费率与控制价不同", bid, unit, "")
            if taxed - tax != 0 and rtaxed - rtax != 0 and rates_differ(
                    tax / (taxed - tax) * 100, rtax / (rtaxed - rtax) * 100):
                add("税率与控制价不同", bid, unit, "")
        for r in ref["units"]:
            if r not in matched:
                add("漏项", bid, r, "")
        total, rtotal = sums(x)[0], sums(ref)[0]
        rates[(bid, "")] = pct((1 - total / rtotal) * 100) if rtotal != 0 else None
        if above(total, rtotal):
            add("总价超控制价", bid, "", "", 单价=total, 控制价单价=rtotal,
                超出比例=pct((total / rtotal - 1) * 100) if rtotal != 0 else None)
    counts = [sum(1 for k in found if k[0] == label) for label in LABELS]
    return found, rates, counts


def shareable(found, bids, files):
    """The findings against the tender bill two bids can share, as crosscheck_analyses' model
    takes them: 漏项 of an item (not of a whole unit project), 增项 with its quantity and price
    to the cent, 工程量不符 with the quantity, 名称不符 and 单位不符 with the bid's texts; each
    only where at most max(2, B // 2) of the B bids carry the same one at the key."""
    by_key = {}
    for (label, bid, unit, code), values in found.items():
        if label == "漏项" and code:
            value = None
        elif label == "增项":
            value = (values["工程量"], base.cents(values["单价"]))
        elif label == "工程量不符":
            value = values["工程量"]
        elif label in ("名称不符", "单位不符"):
            e = files[bid]["keys"][(unit, code)]
            value = frozenset(e["names"] if label == "名称不符" else e["units"])
        else:
            continue
        by_key.setdefault((unit, code), []).append((bid, (label, value)))
    allowed = max(2, len(bids) // 2)
    out = {}
    for key, entries in by_key.items():
        for bid, mistake in entries:
            sharing = {other for other, o in entries if o[0] == mistake[0] and (
                base.same_quantity(o[1], mistake[1]) if mistake[0] == "工程量不符"
                else o[1] == mistake[1])}
            if len(sharing) <= allowed:
                out.setdefault(bid, {}).setdefault(key, []).append(mistake)
    return out


# --------------------------------------------------------------------------------------------
# What the program wrote.
# --------------------------------------------------------------------------------------------

FIELDS = ["工程量", "招标工程量", "单价", "控制价单价", "超出比例"]


def program(db):
    con = sqlite3.connect(db)
    found, duplicates = {}, []
    for r in con.execute("SELECT 检查结果, 投标文件, 单位工程, 项目编码, %s FROM 控制价对比结果"
                         % ", ".join(FIELDS)):
        key = (r[0], r[1], r[2] or "", r[3] or "")
        if key in found:
            duplicates.append(key)
        found[key] = dict(zip(FIELDS, r[4:]))
    rates = {(r[0], r[1] or ""): r[2] for r in con.execute(
        "SELECT 投标文件, 单位工程, 报价浮动率 FROM 报价浮动率")}
    counts = [r[0] for r in con.execute(
        "SELECT 错误数量 FROM 目录表 WHERE ID BETWEEN 19 AND 30 ORDER BY ID")]
    left = sum(con.execute("SELECT count(*) FROM %s WHERE 文件名称 = ? OR 文件名称 LIKE ?" % t,
                           (REFERENCE, REFERENCE + "\\%")).fetchone()[0] for t in base.TABLES)
    majority = con.execute("SELECT count(*) FROM 横向对比结果 WHERE 分析 = 2").fetchone()[0]
    con.close()
    return found, rates, counts, duplicates, left, majority


def compare(db, tables, seen):
    mine, my_rates, my_counts = model(tables)
    for key in mine:
        seen[key[0]] = seen.get(key[0], 0) + 1
    theirs, their_rates, their_counts, duplicates, left, majority = program(db)
    out = [(("duplicate", k[0]), "program wrote %r twice" % (k,)) for k in duplicates]
    for key in sorted(set(mine) | set(theirs)):
        if key not in theirs:
            out.append((("missing", key[0]), "model finds %r %s" % (key, base.fmt(mine[key]))))
        elif key not in mine:
            out.append((("extra", key[0]), "program finds %r %s" % (key, base.fmt(theirs[key]))))
        else:
            for field, value in mine[key].items():
                if not base.close(value, theirs[key][field]):
                    out.append((("value", key[0], field), "%r %s: model %r, program %r"
                                % (key, field, value, theirs[key][field])))
    for key in sorted(set(my_rates) | set(their_rates)):
        if key not in my_rates or key not in their_rates or not base.close(
                my_rates[key], their_rates[key]):
            out.append((("报价浮动率",), "%r: model %r, program %r"
                        % (key, my_rates.get(key), their_rates.get(key))))
    if my_counts != their_counts:
        out.append((("counts",), "目录表 19-30: model %r, program %r" % (my_counts, their_counts)))
    if left:
        out.append((("left in bid tables",), "%d rows of the control price" % left))
    if majority:
        out.append((("majority",), "%d majority findings with a reference" % majority))
    # The pairs, their shared anomalies taking the findings against the tender bill.
    bids = [r["文件名称"] for r in tables["工程项目简介表"] if r["文件名称"] != REFERENCE]
    my_pairs = base.model(db, shareable(mine, bids, gather(tables)))[1]
    their_pairs = base.program_results(db)[1]
    for key in sorted(set(my_pairs) | set(their_pairs), key=sorted):
        for field in ("相同错误数", "相同异常数", "检查结果"):
            a = my_pairs.get(key, {}).get(field)
            b = their_pairs.get(key, {}).get(field)
            if a != b:
                out.append((("pair", field), "pair %s %s: model %r, program %r"
                            % ("/".join(sorted(key)), field, a, b)))
    for p in my_pairs.values():
        if p["相同错误数"]:
            seen["相同错误（对控制价）"] = seen.get("相同错误（对控制价）", 0) + 1
    # The five analyses between the bids alone, as the model of those sees them.
    five = base.model(db)[0]
    theirs5 = base.program_results(db)[0]
    for key in sorted(set(k for k in five if k[0] not in MAJORITY) ^ set(theirs5)):
        out.append((("between bids", key[0]), "%r found by %s only"
                    % (key, "model" if key in five else "program")))
    return out


# --------------------------------------------------------------------------------------------
# Random tenders with a control price.
# --------------------------------------------------------------------------------------------

UNITS = ["土建工程", "装饰工程", "安装工程"]
NAMES = ["挖土方", "回填方", "砌砖墙", "混凝土", "钢筋", "模板", "散水", "油漆"]
MEASURE = ["m3", "m2", "t", "m"]


def widen(text):
    """The text in full-width forms."""
    return "".join(chr(ord(c) + 0xFEE0) if 0x21 <= ord(c) <= 0x7E else c for c in text)


def generate(seed):
    rng = random.Random(seed)
    bids = ["投标%d.bsj" % (b + 1) for b in range(rng.randint(1, 4))]
    units = rng.sample(UNITS, rng.randint(1, 3))
    bill = {u: [] for u in units}
    for u in units:
        for k in range(rng.randint(2, 7)):
            code = "0101%02d%03d001" % (UNITS.index(u), k)
            bill[u].append({"code": code, "name": rng.choice(NAMES) + str(k),
                            "unit": rng.choice(MEASURE), "desc": "特征%d" % k,
                            "q": rng.choice([10, 100, 2.5, 1234.5]),
                            "p": rng.choice([10, 99.99, 250.5, 3.2])})
    t = {name: [] for name in base.TABLES}
    n = [0]

    def item(file, unit, line, q, p, name, measure, desc, code=None):
        n[0] += 1
        t["清单计价表"].append({"项目编码": code or line["code"], "项目名称": name, "计量单位": measure,
                            "工程量": q, "单价": p, "合价": round(q * p, 2),
                            "文件名称": file + "\\" + unit, "说明": desc})
        return q * p

    for f in bids + [REFERENCE]:
        t["工程项目简介表"].append({"项目名称": "测试", "投标人": f[:3], "文件名称": f})
        grand_taxed = 0.0
        for u in units:
            name_u = u
            if f != REFERENCE:
                roll = rng.random()
                if roll < 0.06:
                    continue                          # the unit project left out
                if roll < 0.12:
                    name_u = u + rng.choice(["　", " "])   # same once trimmed
                elif roll < 0.16:
                    name_u = "其他" + u                # not in the bill
            subtotal = 0.0
            for line in bill[u]:
                q, p = line["q"], line["p"]
                name, measure, desc = line["name"], line["unit"], line["desc"]
                if f != REFERENCE:
                    r = rng.random()
                    if r < 0.05:
                        continue
                    mutate = rng.randrange(8) if rng.random() < 0.5 else -1
                    if mutate == 0:
                        q = q * rng.choice([1 + 1e-7, 1.1, 1 - 2e-6])
                    elif mutate == 1:
                        name = rng.choice([widen(name), name + " ", name + "乙"])
                    elif mutate == 2:
                        desc = rng.choice([desc + "　", widen(desc), desc + "，另"])
                    elif mutate == 3:
                        measure = rng.choice([widen(measure), "个"])
                    elif mutate == 4:
                        p = round(p + rng.choice([0.005, 0.006, 0.01, 1, -1]), 3)
                    elif mutate == 5:
                        subtotal += item(f, name_u, line, q / 2, p, name, measure, desc)
                        q = q / 2                      # the key split over two rows
                    elif mutate == 6:
                        subtotal += item(f, name_u, line, 1, p + 1, name, measure, desc)
                subtotal += item(f, name_u, line, q, p, name, measure, desc)
            if f != REFERENCE and rng.random() < 0.2:
                subtotal += item(f, name_u, {"code": "01019%04d" % rng.randrange(100)}, 3, 5,
                                 "增加项", "m", "")
            if rng.random() < 0.15:
                t["清单计价表"].append({"项目编码": "系数项目1", "项目名称": "安全文明施工费",
                                    "计量单位": "元", "工程量": 1, "单价": 0, "合价": 900,
                                    "文件名称": f + "\\" + name_u, "说明": None})
            rate = "3.9" if f == REFERENCE else rng.choice(["3.9", "3.90", "3.8", "3.905", "abc",
                                                            None, " 3.9"])
            t["专业工程列表"].append({"名称编号": "1", "工程名称": name_u, "合价小数保留位": "2",
                                  "单价小数保留位": "2", "规费费率": rate, "文件名称": f})
            tax_rate = 0.09 if f == REFERENCE else rng.choice([0.09, 0.09, 0.09004, 0.0902, 0.03])
            taxed = round(subtotal * (1 + tax_rate), 2)
            if f != REFERENCE and rng.random() < 0.3:
                taxed = round(taxed + rng.choice([0.005, 0.01, -0.01]), 3)
            tax = round(taxed - taxed / (1 + tax_rate), 4)
            grand_taxed += taxed
            t["总价汇总表"].append({"表号": "1", "专业工程": name_u, "分部分项清单合计": subtotal,
                                 "含税总计": taxed, "税金总计": tax, "文件名称": f})
    return t




def run_case(prog, template, work, tables, seen):
    db = os.path.join(work, "case.mdb")
    base.write_database(template, db, tables)
    done = subprocess.run([prog, "analyses", db, REFERENCE], capture_output=True, text=True)
    if done.returncode != 0:
        return [(("program failed",), done.stderr.strip()[:300])]
    return compare(db, tables, seen)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    prog, template = argv[1], argv[2]
    cases = int(argv[3]) if len(argv) > 3 else 200
    seed = int(argv[4]) if len(argv) > 4 else 1
    return base.compare_cases(
        cases, seed, generate,
        lambda work, tables, seen: run_case(prog, template, work, tables, seen))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
