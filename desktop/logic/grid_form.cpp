#include "desktop/logic/grid_form.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "base/text.h"
#include "desktop/logic/form_number.h"

namespace zemo::desktop {

namespace {

// zemo reads coordinates in single precision (about 0.1 m at 10^6 m).
constexpr double kFinestStep = 0.1;

std::optional<double> number(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    double v = 0;
    if (!convert_form_number(text, v)) return std::nullopt;
    return v;
}

std::vector<std::string> list_items(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    for (char c : text + ";") {
        if (c == ';' || c == ' ' || c == '\t') {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return items;
}

struct Checker {
    GridCheck check;
    bool failed() const { return !check.message.empty(); }
    void fail(GridField field, const std::string& utf8) {
        if (failed()) return;
        check.message = utf8_to_cp1250(utf8);
        check.focus = field;
    }
    double value(GridField field, const std::string& text, const std::string& what) {
        const std::optional<double> v = number(text);
        if (!v) fail(field, what + ": zadejte číslo");
        return v.value_or(0);
    }
    double length(GridField field, const std::string& text, const std::string& what) {
        const double v = value(field, text, what);
        if (!failed() && !(v >= kFinestStep))
            fail(field, what + ": nejméně 0,1 m (zemo čte souřadnice s přesností asi 0,1 m)");
        return v;
    }
    std::vector<double> lengths(GridField field, const std::string& text, const std::string& what) {
        std::vector<double> values;
        for (const std::string& item : list_items(text)) {
            const double v = length(field, item, what);
            if (!failed() && !values.empty() && !(v > values.back())) fail(field, what + ": hodnoty musí růst");
            values.push_back(v);
        }
        if (values.empty()) fail(field, what + ": zadejte alespoň jednu hodnotu");
        return values;
    }
};

bool ends_with(std::string text, const char* end) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string e = end;
    return text.size() > e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

GridCheck check_grid_fields(const GridFields& f) {
    Checker c;
    GridRequest& r = c.check.request;
    r.kind = f.kind;
    switch (f.kind) {
        case GridKind::Rectangle:
            r.xmin = c.value(GridField::Xmin, f.xmin, "X od");
            r.ymin = c.value(GridField::Ymin, f.ymin, "Y od");
            r.xmax = c.value(GridField::Xmax, f.xmax, "X do");
            r.ymax = c.value(GridField::Ymax, f.ymax, "Y do");
            if (!c.failed() && !(r.xmin <= r.xmax)) c.fail(GridField::Xmax, "X do musí být nejméně X od");
            if (!c.failed() && !(r.ymin <= r.ymax)) c.fail(GridField::Ymax, "Y do musí být nejméně Y od");
            r.step = c.length(GridField::Step, f.step, "Krok sítě");
            break;
        case GridKind::OverSources:
            r.margin = c.value(GridField::Margin, f.margin, "Okraj");
            if (!c.failed() && !(r.margin >= 0)) c.fail(GridField::Margin, "Okraj nesmí být záporný");
            r.step = c.length(GridField::Step, f.step, "Krok sítě");
            break;
        case GridKind::Nested:
            for (const std::string& item : list_items(f.bands)) {
                const std::size_t colon = item.find(':');
                if (colon == std::string::npos) {
                    c.fail(GridField::Bands, "Pásma: KROK:VZDÁLENOST; ... (např. 25:200; 50:500)");
                    break;
                }
                GridBand b;
                b.step = c.length(GridField::Bands, item.substr(0, colon), "Krok pásma");
                b.distance = c.length(GridField::Bands, item.substr(colon + 1), "Vzdálenost pásma");
                if (!c.failed() && !r.bands.empty() && !(b.distance > r.bands.back().distance))
                    c.fail(GridField::Bands, "Pásma: vzdálenosti musí růst");
                r.bands.push_back(b);
            }
            if (r.bands.empty()) c.fail(GridField::Bands, "Pásma: zadejte alespoň jedno pásmo KROK:VZDÁLENOST");
            break;
        case GridKind::PolarAroundSource: {
            r.source = f.source;
            while (!r.source.empty() && r.source.back() == ' ') r.source.pop_back();
            while (!r.source.empty() && r.source.front() == ' ') r.source.erase(0, 1);
            if (r.source.empty()) c.fail(GridField::Source, "Zadejte identifikátor zdroje");
            r.rings = c.lengths(GridField::Rings, f.rings, "Poloměry kružnic");
            const double n = c.value(GridField::Directions, f.directions, "Počet směrů");
            if (!c.failed() && !(n >= 1 && n <= 3600 && n == std::floor(n)))
                c.fail(GridField::Directions, "Počet směrů: celé číslo 1 až 3600");
            r.directions = static_cast<int>(n);
            break;
        }
        case GridKind::BesideRoads:
            r.distances = c.lengths(GridField::Distances, f.distances, "Vzdálenosti od silnic");
            r.step = c.length(GridField::Step, f.step, "Krok podél silnic");
            break;
    }
    if (f.from_dem) {
        r.dem = f.dem;
        if (r.dem.empty()) c.fail(GridField::Dem, "Zadejte soubor digitálního modelu terénu");
    } else {
        r.z = c.value(GridField::Z, f.z, "Výška terénu Z");
        if (!c.failed() && !(r.z > 0 && r.z < 2000)) c.fail(GridField::Z, "Výška terénu Z mimo hodnotu (0, 2000)");
    }
    r.height = c.value(GridField::Height, f.height, "Výška nad terénem");
    if (!c.failed() && !(r.height > 0 && r.height < 200))
        c.fail(GridField::Height, "Výška nad terénem mimo hodnotu (0, 200)");
    const double rose = c.value(GridField::Rose, f.rose, "Větrná růžice");
    if (!c.failed() && !(rose == std::floor(rose) && std::abs(rose) < 1e9))
        c.fail(GridField::Rose, "Větrná růžice: celé číslo (identifikátor v tabulce růžic)");
    r.rose = static_cast<int>(rose);
    r.output = f.output;
    if (r.output.empty()) c.fail(GridField::Output, "Zadejte soubor tabulky referenčních bodů");
    else if (!ends_with(r.output, ".txt") && !ends_with(r.output, ".dbf"))
        c.fail(GridField::Output, "Tabulka referenčních bodů musí mít příponu .txt nebo .dbf");
    return c.check;
}

int free_point_field(const std::array<std::string, 3>& point_files) {
    for (int i = 0; i < 3; ++i)
        if (point_files[static_cast<std::size_t>(i)].empty()) return i;
    return -1;
}

std::string grid_made_message(const std::string& output, int points, int field) {
    const std::string made = "Tabulka "_cz + output + " (" + std::to_string(points) + " bodů) zapsána"_cz;
    if (field < 0) return made + "; všechna tři pole referenčních bodů jsou obsazena, do projektu vložena nebyla."_cz;
    return made + " a vložena do "_cz + std::to_string(field + 1) + ". pole referenčních bodů."_cz;
}

}  // namespace zemo::desktop
