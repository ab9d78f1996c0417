// The doctors' window "Médicos": the grid of every doctor, active or not, and the boxes of the current one.
#pragma once

#include "settings/ReferenceTableEditor.h"

namespace controls {
class DBCheckBox;
class DBEdit;
class DBMemo;
} // namespace controls

namespace settings {

class DoctorsEditor : public ReferenceTableEditor {
    Q_OBJECT
public:
    explicit DoctorsEditor(data::DataModule& data, QWidget* parent = nullptr);

protected:
    // A doctor whom patients, treatments, plans or tasks name is not deleted: making him inactive is
    // offered instead.
    bool confirmDeletion() override;

private:
    void makeInactive();

    controls::DBEdit* m_passwordEdit = nullptr; // PASSWRD, typed masked
    controls::DBCheckBox* m_activeBox = nullptr;
    controls::DBMemo* m_notesMemo = nullptr;
};

} // namespace settings
