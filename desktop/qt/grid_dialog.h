// "Síť referenčních bodů": the receptor-grid generator's dialog. It only
// moves texts between its fields and GridFields (desktop/logic/grid_form.h),
// whose rules check them.
#pragma once

#include <QDialog>

#include "desktop/logic/grid_form.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QPushButton;
class QLabel;

namespace zemo::desktop::ui {

class GridDialog : public QDialog {
    Q_OBJECT
public:
    // start: the directory the file choosers open in (Windows-1250).
    GridDialog(const std::string& start, QWidget* parent = nullptr);
    GridFields fields() const;
    void focus(GridField field);

    QComboBox* fGrid_Kind = nullptr;
    QLineEdit *fGrid_Xmin = nullptr, *fGrid_Ymin = nullptr, *fGrid_Xmax = nullptr, *fGrid_Ymax = nullptr,
              *fGrid_Margin = nullptr, *fGrid_Step = nullptr, *fGrid_Bands = nullptr, *fGrid_Source = nullptr,
              *fGrid_Rings = nullptr, *fGrid_Directions = nullptr, *fGrid_Distances = nullptr, *fGrid_Dem = nullptr,
              *fGrid_Z = nullptr, *fGrid_Height = nullptr, *fGrid_Rose = nullptr, *fGrid_Output = nullptr;
    QRadioButton *fGrid_FromDem = nullptr, *fGrid_OneZ = nullptr;
    QPushButton *fGrid_DemBrowse = nullptr, *fGrid_OutBrowse = nullptr, *fGrid_Ok = nullptr, *fGrid_Cancel = nullptr;

private:
    // Only the fields the chosen kind and the terrain choice use are enabled.
    void show_kind();
    std::string start_;
};

}  // namespace zemo::desktop::ui
