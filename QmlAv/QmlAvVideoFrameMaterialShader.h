// The shader of the video material: draws the quad and converts the Y, U and
// V textures to RGB (BT.601, limited range) on the graphics card.
#ifndef KOVRA_QMLAVVIDEOFRAMEMATERIALSHADER_H
#define KOVRA_QMLAVVIDEOFRAMEMATERIALSHADER_H

#include <QSGMaterialShader>

class QmlAvVideoFrameMaterialShader : public QSGMaterialShader {
public:
    void updateState(const RenderState& state, QSGMaterial* newMaterial,
                     QSGMaterial* oldMaterial) override;
    char const* const* attributeNames() const override;

protected:
    void initialize() override;
    const char* vertexShader() const override;
    const char* fragmentShader() const override;

private:
    int m_matrixLocation = -1;
    int m_rgbMatrixLocation = -1;
    int m_opacityLocation = -1;
    int m_yPlaneTexLocation = -1;
    int m_uPlaneTexLocation = -1;
    int m_vPlaneTexLocation = -1;
};

#endif  // KOVRA_QMLAVVIDEOFRAMEMATERIALSHADER_H
