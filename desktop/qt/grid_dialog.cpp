#include "desktop/qt/grid_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/text.h"
#include "desktop/qt/qt_text.h"

namespace zemo::desktop::ui {

namespace {

QLineEdit* field(QWidget* parent, const char* name, const QString& text = {}) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

std::string text_of(const QLineEdit* edit) { return logic_text(edit->text()); }

}  // namespace

GridDialog::GridDialog(const std::string& start, QWidget* parent) : QDialog(parent), start_(start) {
    setObjectName(QStringLiteral("GridDialog"));
    setWindowTitle(qt_text("Síť referenčních bodů - Zemo"_cz));
    fGrid_Kind = new QComboBox(this);
    fGrid_Kind->setObjectName(QStringLiteral("fGrid_Kind"));
    for (const char* kind : {"Pravoúhlá síť obdélníku", "Pravoúhlá síť nad zdroji projektu",
                             "Vnořená síť (jemnější u zdrojů)", "Polární síť kolem zdroje", "Body u silnic"})
        fGrid_Kind->addItem(QString::fromUtf8(kind));
    fGrid_Xmin = field(this, "fGrid_Xmin");
    fGrid_Ymin = field(this, "fGrid_Ymin");
    fGrid_Xmax = field(this, "fGrid_Xmax");
    fGrid_Ymax = field(this, "fGrid_Ymax");
    fGrid_Margin = field(this, "fGrid_Margin", QStringLiteral("500"));
    fGrid_Step = field(this, "fGrid_Step", QStringLiteral("100"));
    fGrid_Bands = field(this, "fGrid_Bands", QStringLiteral("25:200; 50:500; 100:1500"));
    fGrid_Source = field(this, "fGrid_Source");
    fGrid_Rings = field(this, "fGrid_Rings", QStringLiteral("100; 250; 500; 1000; 2000"));
    fGrid_Directions = field(this, "fGrid_Directions", QStringLiteral("36"));
    fGrid_Distances = field(this, "fGrid_Distances", QStringLiteral("10; 30; 100"));
    fGrid_Dem = field(this, "fGrid_Dem");
    fGrid_Z = field(this, "fGrid_Z");
    fGrid_Height = field(this, "fGrid_Height", QStringLiteral("1.5"));
    fGrid_Rose = field(this, "fGrid_Rose", QStringLiteral("1"));
    fGrid_Output = field(this, "fGrid_Output", QStringLiteral("sit.txt"));
    fGrid_FromDem = new QRadioButton(qt_text("Z z digitálního modelu terénu:"_cz), this);
    fGrid_FromDem->setObjectName(QStringLiteral("fGrid_FromDem"));
    fGrid_OneZ = new QRadioButton(qt_text("Jediná výška terénu Z [m n. m.]:"_cz), this);
    fGrid_OneZ->setObjectName(QStringLiteral("fGrid_OneZ"));
    fGrid_OneZ->setChecked(true);
    fGrid_DemBrowse = new QPushButton(QStringLiteral("..."), this);
    fGrid_DemBrowse->setObjectName(QStringLiteral("fGrid_DemBrowse"));
    fGrid_OutBrowse = new QPushButton(QStringLiteral("..."), this);
    fGrid_OutBrowse->setObjectName(QStringLiteral("fGrid_OutBrowse"));
    fGrid_Ok = new QPushButton(qt_text("Vytvořit"_cz), this);
    fGrid_Ok->setObjectName(QStringLiteral("fGrid_Ok"));
    fGrid_Ok->setDefault(true);
    fGrid_Cancel = new QPushButton(qt_text("Zrušit"_cz), this);
    fGrid_Cancel->setObjectName(QStringLiteral("fGrid_Cancel"));

    auto* form = new QFormLayout;
    form->addRow(qt_text("Druh sítě:"_cz), fGrid_Kind);
    auto* corners = new QHBoxLayout;
    for (QLineEdit* e : {fGrid_Xmin, fGrid_Ymin, fGrid_Xmax, fGrid_Ymax}) corners->addWidget(e);
    form->addRow(qt_text("X od, Y od, X do, Y do [m]:"_cz), corners);
    form->addRow(qt_text("Okraj kolem zdrojů [m]:"_cz), fGrid_Margin);
    form->addRow(qt_text("Krok [m]:"_cz), fGrid_Step);
    form->addRow(qt_text("Pásma krok:vzdálenost [m]:"_cz), fGrid_Bands);
    form->addRow(qt_text("Zdroj (identifikátor):"_cz), fGrid_Source);
    form->addRow(qt_text("Poloměry kružnic [m]:"_cz), fGrid_Rings);
    form->addRow(qt_text("Počet směrů:"_cz), fGrid_Directions);
    form->addRow(qt_text("Vzdálenosti od silnic [m]:"_cz), fGrid_Distances);
    auto* dem = new QHBoxLayout;
    dem->addWidget(fGrid_Dem);
    dem->addWidget(fGrid_DemBrowse);
    form->addRow(fGrid_FromDem, dem);
    form->addRow(fGrid_OneZ, fGrid_Z);
    form->addRow(qt_text("Výška nad terénem [m]:"_cz), fGrid_Height);
    form->addRow(qt_text("Větrná růžice (identifikátor):"_cz), fGrid_Rose);
    auto* out = new QHBoxLayout;
    out->addWidget(fGrid_Output);
    out->addWidget(fGrid_OutBrowse);
    form->addRow(qt_text("Tabulka bodů (.txt, .dbf):"_cz), out);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(fGrid_Ok);
    buttons->addWidget(fGrid_Cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addLayout(buttons);

    connect(fGrid_Kind, &QComboBox::currentIndexChanged, this, [this] { show_kind(); });
    connect(fGrid_FromDem, &QRadioButton::toggled, this, [this] { show_kind(); });
    connect(fGrid_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(fGrid_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    const auto choose = [this](QLineEdit* target, bool save, const QString& title, const QString& filter) {
        QFileDialog dialog(this, title);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (!save) dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({filter, qt_text("Všechny soubory (*)"_cz)});
        dialog.setDirectory(qt_text(start_));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            target->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
    };
    connect(fGrid_DemBrowse, &QPushButton::clicked, this, [this, choose] {
        choose(fGrid_Dem, false, qt_text("Digitální model terénu"_cz),
               qt_text("Rastry (*.tif *.tiff *.asc *.img *.vrt)"_cz));
    });
    connect(fGrid_OutBrowse, &QPushButton::clicked, this, [this, choose] {
        choose(fGrid_Output, true, qt_text("Tabulka referenčních bodů"_cz), qt_text("Tabulky bodů (*.txt *.dbf)"_cz));
    });
    show_kind();
}

void GridDialog::show_kind() {
    const auto kind = static_cast<GridKind>(fGrid_Kind->currentIndex());
    const bool rectangle = kind == GridKind::Rectangle;
    for (QLineEdit* e : {fGrid_Xmin, fGrid_Ymin, fGrid_Xmax, fGrid_Ymax}) e->setEnabled(rectangle);
    fGrid_Margin->setEnabled(kind == GridKind::OverSources);
    fGrid_Step->setEnabled(rectangle || kind == GridKind::OverSources || kind == GridKind::BesideRoads);
    fGrid_Bands->setEnabled(kind == GridKind::Nested);
    for (QLineEdit* e : {fGrid_Source, fGrid_Rings, fGrid_Directions})
        e->setEnabled(kind == GridKind::PolarAroundSource);
    fGrid_Distances->setEnabled(kind == GridKind::BesideRoads);
    fGrid_Dem->setEnabled(fGrid_FromDem->isChecked());
    fGrid_DemBrowse->setEnabled(fGrid_FromDem->isChecked());
    fGrid_Z->setEnabled(!fGrid_FromDem->isChecked());
}

GridFields GridDialog::fields() const {
    GridFields f;
    f.kind = static_cast<GridKind>(fGrid_Kind->currentIndex());
    f.xmin = text_of(fGrid_Xmin);
    f.ymin = text_of(fGrid_Ymin);
    f.xmax = text_of(fGrid_Xmax);
    f.ymax = text_of(fGrid_Ymax);
    f.margin = text_of(fGrid_Margin);
    f.step = text_of(fGrid_Step);
    f.bands = text_of(fGrid_Bands);
    f.source = text_of(fGrid_Source);
    f.rings = text_of(fGrid_Rings);
    f.directions = text_of(fGrid_Directions);
    f.distances = text_of(fGrid_Distances);
    f.from_dem = fGrid_FromDem->isChecked();
    f.dem = text_of(fGrid_Dem);
    f.z = text_of(fGrid_Z);
    f.height = text_of(fGrid_Height);
    f.rose = text_of(fGrid_Rose);
    f.output = text_of(fGrid_Output);
    return f;
}

void GridDialog::focus(GridField which) {
    QLineEdit* target = nullptr;
    switch (which) {
        case GridField::Xmin: target = fGrid_Xmin; break;
        case GridField::Ymin: target = fGrid_Ymin; break;
        case GridField::Xmax: target = fGrid_Xmax; break;
        case GridField::Ymax: target = fGrid_Ymax; break;
        case GridField::Margin: target = fGrid_Margin; break;
        case GridField::Step: target = fGrid_Step; break;
        case GridField::Bands: target = fGrid_Bands; break;
        case GridField::Source: target = fGrid_Source; break;
        case GridField::Rings: target = fGrid_Rings; break;
        case GridField::Directions: target = fGrid_Directions; break;
        case GridField::Distances: target = fGrid_Distances; break;
        case GridField::Dem: target = fGrid_Dem; break;
        case GridField::Z: target = fGrid_Z; break;
        case GridField::Height: target = fGrid_Height; break;
        case GridField::Rose: target = fGrid_Rose; break;
        case GridField::Output: target = fGrid_Output; break;
        case GridField::None: break;
    }
    if (target) {
        target->setFocus();
        target->selectAll();
    }
}

}  // namespace zemo::desktop::ui
