/*
 * Holds renderer options as plain structs, one shared mutable object per section, which code reads
 * and writes directly. No accessor stands between, so the types accept anything: a noted range or
 * snap list holds only where the code storing the value applies it. Each extern object needs
 * exactly one definition in a source file. Nothing here locks, so a write on one thread during a
 * read on another needs outside synchronization.
 */
#pragma once
// The rendering settings: the graphics device and the renderer ([Graphics],
// [ShadowMap], [PostFx], [Reflections], [FakeCharacterShadows]).
// One process-wide setting per configuration key, named by its section and
// key: [Battle] iMaxNumCorpses is settings::battle.iMaxNumCorpses. The
// initial values are the built-in defaults; read_config_keys replaces them
// from the configuration files, with the ranges noted here applied.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::config {

namespace settings {

// The depth biases and the basic shader name start equal to those in ShadowMapSettings but are
// separate copies, so tuning one section leaves the other unchanged.
struct FakeCharacterShadowsSettings {
    bool bFakeCharacterShadows = true;
    bool bFakeCharacterShadowsHighQuality = false;
    float fFakeCharacterShadowDetail = 0.5f;        // [0, 1]
    // The default is on the snap list. One that is not, such as 300, would stay unsnapped until
    // some code applied the list to it.
    int32_t iFakeCharacterShadowTextureSize = 256;  // snapped to 64, 128, 256, 512, 1024, 2048
    core::EngineString sFakeCharacterShadowShader = "shadow_shader";
    core::EngineString sFakeCharacterShadowShaderHighQuality = "shadow_shader_new";
    // Unsigned because 0xFF000915 is 4278192405, above the int32_t maximum of 2147483647; for that
    // reason it cannot be passed to bound_setting, which takes an int32_t reference.
    uint32_t uFakeCharacterShadowColor = 0xFF000915u;
    float fFakeCharacterShadowDepthBias = 0.0002f;
    float fFakeCharacterShadowSlopeScaledDepthBias = 2.0f;
};
extern FakeCharacterShadowsSettings fake_character_shadows;

struct GraphicsSettings {
    bool bUseDirect3D9ExIfAvailable = true;
    int32_t iPreset = 0;  // [0, 4]
    bool bWindowed = true;
    int32_t iGraphicsBufferLockFailThreshold = 100;
    bool bAutoAdjustAspectRatio = true;
    int32_t iAnisotropicFiltering = 4;  // snapped to 0, 2, 4, 8, 16
    int32_t iShaderQuality = 2;         // snapped to 0, 1, 2, 3
    bool bDynamicLighting = true;
    bool bDynamicMeshBatching = true;
    int32_t iMaxNumBatchedMeshVertices = 1000;
    // Independent of iMaxNumBatchedMeshVertices: 30 lies below 1000 by default, but nothing here
    // keeps that order when either changes.
    int32_t iMaxNumAutoBatchMeshVertices = 30;
    bool bOnDemandTextures = false;  // set by the first-run set-up
    int32_t iOnDemandTextureCheckThreshold = 100;
    float fOnDemandTextureCheckPeriod = 10.0f;
    float fOnDemandTextureForceCheckPeriod = 60.0f;
    int32_t iOnDemandTextureTimeout = 12000000;
    float fGamma = 2.2f;          // [1.5, 2.5]
    int32_t iTextureQuality = 2;  // snapped to 0, 1, 2, 3
    int32_t iInitialNumBufferedInstances = 1024;
    // The default is iInitialNumBufferedInstances doubled five times, 1024 to 32768. The two are
    // not tied together, so raising the initial number past this one goes unnoticed here.
    int32_t iMaxNumBufferedInstances = 32768;
    int32_t iIndexBufferSizeStatic = 131072;
    // Here the dynamic default is twice the static one; in the vertex buffer pairs below it is
    // half, as in 65536 against 131072.
    int32_t iIndexBufferSizeDynamic = 262144;
    int32_t iVertexBufferSizeRegularStatic = 131072;
    int32_t iVertexBufferSizeRegularDynamic = 65536;
    int32_t iVertexBufferSizeNormalMapStatic = 131072;
    int32_t iVertexBufferSizeNormalMapDynamic = 65536;
    int32_t iVertexBufferSizeSkinningStatic = 131072;
    int32_t iVertexBufferSizeSkinningDynamic = 65536;
    int32_t iVertexBufferSizeNormalMapSkinningStatic = 131072;
    int32_t iVertexBufferSizeNormalMapSkinningDynamic = 65536;
    int32_t iVertexBufferSizeSpecialStatic = 65536;
    int32_t iVertexBufferSizeSpecialDynamic = 32768;
    // Min and mag filters run to 3 but mip filters stop at 2, so a value of 3 cannot be copied
    // across all three fields of a map.
    int32_t iDiffuseMapMinFilter = 3;  // [0, 3]
    int32_t iDiffuseMapMagFilter = 3;  // [0, 3]
    int32_t iDiffuseMapMipFilter = 2;  // [0, 2]
    int32_t iDiffuseMapMaxAnisotropy = 16;
    int32_t iNormalMapMinFilter = 3;  // [0, 3]
    int32_t iNormalMapMagFilter = 3;  // [0, 3]
    int32_t iNormalMapMipFilter = 2;  // [0, 2]
    int32_t iNormalMapMaxAnisotropy = 4;
    int32_t iSpecularMapMinFilter = 2;     // [0, 3]
    int32_t iSpecularMapMagFilter = 2;     // [0, 3]
    int32_t iSpecularMapMipFilter = 2;     // [0, 2]
    int32_t iEnvironmentMapMinFilter = 2;  // [0, 3]
    int32_t iEnvironmentMapMagFilter = 2;  // [0, 3]
    int32_t iEnvironmentMapMipFilter = 2;  // [0, 2]
    int32_t iCubeMapMinFilter = 2;         // [0, 3]
    int32_t iCubeMapMagFilter = 2;         // [0, 3]
    int32_t iCubeMapMipFilter = 2;         // [0, 2]

    // Switches and values that default to false or 0, without a range.
    int32_t iMaximumFrameLatency = 0;
    // Windowed and fullscreen sizes have separate fields, so changing bWindowed overwrites neither
    // set.
    int32_t iWindowedDisplayX = 0;
    int32_t iWindowedDisplayY = 0;
    int32_t iWindowedDisplayWidth = 0;
    int32_t iWindowedDisplayHeight = 0;
    int32_t iFullscreenDisplayWidth = 0;
    int32_t iFullscreenDisplayHeight = 0;
    int32_t iFullscreenDisplayDepth = 0;
    int32_t iFullscreenDisplayRefreshRate = 0;
    bool bMaximized = false;
    bool bForceVSync = false;
    bool bInstancing = false;
    int32_t iMultisampleType = 0;
    bool bAlphaToCoverage = false;
    // These zeros accompany filters that start at 2; the diffuse and normal maps start at 3 with
    // 16 and 4. Changing a filter does not adjust its anisotropy.
    int32_t iSpecularMapMaxAnisotropy = 0;
    int32_t iEnvironmentMapMaxAnisotropy = 0;
    int32_t iCubeMapMaxAnisotropy = 0;
    bool bUseBorderedShadowSampler = false;
};
extern GraphicsSettings graphics;

struct PostFxSettings {
    int32_t iFxaa = 0;  // [0, 3]
    int32_t iPostProcess = 0;
    int32_t iHighDynamicRange = 0;  // [0, 2]
    bool bDepthEffects = false;
    bool bAutoExposure = false;
};
extern PostFxSettings post_fx;

struct ReflectionsSettings {
    int32_t iReflectionsMode = 2;           // [0, 3]
    int32_t iReflectionsTextureSize = 256;  // snapped to 128, 256, 512, 1024, 2048, 4096
    int32_t iReflectionsMinFilter = 2;      // [0, 3]
    int32_t iReflectionsMagFilter = 2;      // [0, 3]
    int32_t iReflectionsMipFilter = 2;      // [0, 2]
    int32_t iReflectionsMaxAnisotropy = 0;
};
extern ReflectionsSettings reflections;

struct ShadowMapSettings {
    bool bShadowMap = true;
    // Snap lists differ between sections: 8192 is valid only here, while 128 fits reflections and
    // character shadows but not this field.
    int32_t iShadowMapTextureSize = 1024;  // snapped to 256, 512, 1024, 2048, 4096, 8192
    float fShadowMapDepthBias = 0.0002f;
    float fShadowMapSlopeScaledDepthBias = 2.0f;
    core::EngineString sShadowMapShader = "shadow_shader";
    int32_t iShadowMapNumPasses = 4;
};
extern ShadowMapSettings shadow_map;

}  // namespace settings

}  // namespace zyn::config
