// Key tables: one line per key, naming the setting it fills and its range,
// in reading order. The static_asserts hold each section to its key count.

#include "config/rendering_settings.h"

#include <iterator>

#include "config/config_key.h"

namespace zyn::config {

namespace settings {

// One object per section holds the values in use. They stand outside the unnamed namespace below,
// so other sources can share them through a declaration, while the tables stay private to this
// one. They need static storage, because the tables that name them are compile-time constants.
FakeCharacterShadowsSettings fake_character_shadows;
GraphicsSettings graphics;
PostFxSettings post_fx;
ReflectionsSettings reflections;
ShadowMapSettings shadow_map;

}  // namespace settings

namespace {

using namespace settings;

// The sizes double from 64 to 2048. A list can leave out the numbers between two entries, which a
// lower and an upper bound cannot.
constexpr int32_t kFakeCharacterShadowTextureSizeValues[] = {64, 128, 256, 512, 1024, 2048};
// A new line belongs at the place where its key is to be read, since the order of the table
// counts. Only the detail, 0 to 1, and the texture size have limits here; the switches, shader
// names, colour and biases have none.
constexpr ConfigKey kFakeCharacterShadowsKeys[] = {
    plain_key(ZYN_KEY(fake_character_shadows, bFakeCharacterShadows)),
    plain_key(ZYN_KEY(fake_character_shadows, bFakeCharacterShadowsHighQuality)),
    clamped_key(ZYN_KEY(fake_character_shadows, fFakeCharacterShadowDetail), 0.0f, 1.0f),
    snapped_key(ZYN_KEY(fake_character_shadows, iFakeCharacterShadowTextureSize),
                kFakeCharacterShadowTextureSizeValues),
    plain_key(ZYN_KEY(fake_character_shadows, sFakeCharacterShadowShader)),
    plain_key(ZYN_KEY(fake_character_shadows, sFakeCharacterShadowShaderHighQuality)),
    plain_key(ZYN_KEY(fake_character_shadows, uFakeCharacterShadowColor)),
    plain_key(ZYN_KEY(fake_character_shadows, fFakeCharacterShadowDepthBias)),
    plain_key(ZYN_KEY(fake_character_shadows, fFakeCharacterShadowSlopeScaledDepthBias)),
};
// Adding or dropping a key without changing the number stops the build. Nothing but the number is
// checked, so a key swapped for another or a wrong range still compiles.
static_assert(std::size(kFakeCharacterShadowsKeys) == 9);

// The steps are uneven: 0, then the powers of two from 2 to 16, without 1. Bounds of 0 and 16
// would also admit numbers such as 3 or 10.
constexpr int32_t kAnisotropicFilteringValues[] = {0, 2, 4, 8, 16};
// This list and the next are unbroken runs, so they name the same integers as the bounds 0 and 3
// would.
constexpr int32_t kShaderQualityValues[] = {0, 1, 2, 3};
constexpr int32_t kTextureQualityValues[] = {0, 1, 2, 3};
// iPreset, fGamma and the filters have bounds, and three settings have value lists. Buffer sizes,
// display sizes and thresholds have neither, so this table does not keep zero or negative numbers
// out of them. For each of the five map kinds the min and mag filters run from 0 to 3 and the mip
// filter from 0 to 2. The anisotropy keys of the diffuse and normal maps follow their filters, but
// those of the specular, environment and cube maps stand near the end; moving them up would change
// the reading order.
constexpr ConfigKey kGraphicsKeys[] = {
    plain_key(ZYN_KEY(graphics, bUseDirect3D9ExIfAvailable)),
    clamped_key(ZYN_KEY(graphics, iPreset), 0, 4),
    plain_key(ZYN_KEY(graphics, bWindowed)),
    plain_key(ZYN_KEY(graphics, iGraphicsBufferLockFailThreshold)),
    plain_key(ZYN_KEY(graphics, bAutoAdjustAspectRatio)),
    snapped_key(ZYN_KEY(graphics, iAnisotropicFiltering), kAnisotropicFilteringValues),
    snapped_key(ZYN_KEY(graphics, iShaderQuality), kShaderQualityValues),
    plain_key(ZYN_KEY(graphics, bDynamicLighting)),
    plain_key(ZYN_KEY(graphics, bDynamicMeshBatching)),
    plain_key(ZYN_KEY(graphics, iMaxNumBatchedMeshVertices)),
    plain_key(ZYN_KEY(graphics, iMaxNumAutoBatchMeshVertices)),
    plain_key(ZYN_KEY(graphics, bOnDemandTextures)),
    plain_key(ZYN_KEY(graphics, iOnDemandTextureCheckThreshold)),
    plain_key(ZYN_KEY(graphics, fOnDemandTextureCheckPeriod)),
    plain_key(ZYN_KEY(graphics, fOnDemandTextureForceCheckPeriod)),
    plain_key(ZYN_KEY(graphics, iOnDemandTextureTimeout)),
    clamped_key(ZYN_KEY(graphics, fGamma), 1.5f, 2.5f),
    snapped_key(ZYN_KEY(graphics, iTextureQuality), kTextureQualityValues),
    plain_key(ZYN_KEY(graphics, iInitialNumBufferedInstances)),
    plain_key(ZYN_KEY(graphics, iMaxNumBufferedInstances)),
    plain_key(ZYN_KEY(graphics, iIndexBufferSizeStatic)),
    plain_key(ZYN_KEY(graphics, iIndexBufferSizeDynamic)),
    plain_key(ZYN_KEY(graphics, iVertexBufferSizeRegularStatic)),
    plain_key(ZYN_KEY(graphics, iVertexBufferSizeRegularDynamic)),
    plain_key(ZYN_KEY(graphics, iVertexBufferSizeNormalMapStatic)),
    plain_key(ZYN_KEY(graphics, iVertexBufferSizeNormalMapDynamic)),
    plain_key(ZYN_KEY(graphics, iVertexBufferSizeSkinningStatic)),
    plain_key(ZYN_KEY(graphics, iVertexBufferSizeSkinningDynamic)),
    plain_key(ZYN_KEY(graphics, iVertexBufferSizeNormalMapSkinningStatic)),
    plain_key(ZYN_KEY(graphics, iVertexBufferSizeNormalMapSkinningDynamic)),
    plain_key(ZYN_KEY(graphics, iVertexBufferSizeSpecialStatic)),
    plain_key(ZYN_KEY(graphics, iVertexBufferSizeSpecialDynamic)),
    clamped_key(ZYN_KEY(graphics, iDiffuseMapMinFilter), 0, 3),
    clamped_key(ZYN_KEY(graphics, iDiffuseMapMagFilter), 0, 3),
    clamped_key(ZYN_KEY(graphics, iDiffuseMapMipFilter), 0, 2),
    plain_key(ZYN_KEY(graphics, iDiffuseMapMaxAnisotropy)),
    clamped_key(ZYN_KEY(graphics, iNormalMapMinFilter), 0, 3),
    clamped_key(ZYN_KEY(graphics, iNormalMapMagFilter), 0, 3),
    clamped_key(ZYN_KEY(graphics, iNormalMapMipFilter), 0, 2),
    plain_key(ZYN_KEY(graphics, iNormalMapMaxAnisotropy)),
    clamped_key(ZYN_KEY(graphics, iSpecularMapMinFilter), 0, 3),
    clamped_key(ZYN_KEY(graphics, iSpecularMapMagFilter), 0, 3),
    clamped_key(ZYN_KEY(graphics, iSpecularMapMipFilter), 0, 2),
    clamped_key(ZYN_KEY(graphics, iEnvironmentMapMinFilter), 0, 3),
    clamped_key(ZYN_KEY(graphics, iEnvironmentMapMagFilter), 0, 3),
    clamped_key(ZYN_KEY(graphics, iEnvironmentMapMipFilter), 0, 2),
    clamped_key(ZYN_KEY(graphics, iCubeMapMinFilter), 0, 3),
    clamped_key(ZYN_KEY(graphics, iCubeMapMagFilter), 0, 3),
    clamped_key(ZYN_KEY(graphics, iCubeMapMipFilter), 0, 2),
    plain_key(ZYN_KEY(graphics, iMaximumFrameLatency)),
    plain_key(ZYN_KEY(graphics, iWindowedDisplayX)),
    plain_key(ZYN_KEY(graphics, iWindowedDisplayY)),
    plain_key(ZYN_KEY(graphics, iWindowedDisplayWidth)),
    plain_key(ZYN_KEY(graphics, iWindowedDisplayHeight)),
    plain_key(ZYN_KEY(graphics, iFullscreenDisplayWidth)),
    plain_key(ZYN_KEY(graphics, iFullscreenDisplayHeight)),
    plain_key(ZYN_KEY(graphics, iFullscreenDisplayDepth)),
    plain_key(ZYN_KEY(graphics, iFullscreenDisplayRefreshRate)),
    plain_key(ZYN_KEY(graphics, bMaximized)),
    plain_key(ZYN_KEY(graphics, bForceVSync)),
    plain_key(ZYN_KEY(graphics, bInstancing)),
    plain_key(ZYN_KEY(graphics, iMultisampleType)),
    plain_key(ZYN_KEY(graphics, bAlphaToCoverage)),
    plain_key(ZYN_KEY(graphics, iSpecularMapMaxAnisotropy)),
    plain_key(ZYN_KEY(graphics, iEnvironmentMapMaxAnisotropy)),
    plain_key(ZYN_KEY(graphics, iCubeMapMaxAnisotropy)),
    plain_key(ZYN_KEY(graphics, bUseBorderedShadowSampler)),
};
// This counts table lines, not struct members: a field added to GraphicsSettings without a line
// here goes unnoticed, and this table does not fill it.
static_assert(std::size(kGraphicsKeys) == 67);

// iFxaa is held to 0 to 3 and iHighDynamicRange to 0 to 2, while iPostProcess, also an integer,
// has no bounds here.
constexpr ConfigKey kPostFxKeys[] = {
    clamped_key(ZYN_KEY(post_fx, iFxaa), 0, 3),
    plain_key(ZYN_KEY(post_fx, iPostProcess)),
    clamped_key(ZYN_KEY(post_fx, iHighDynamicRange), 0, 2),
    plain_key(ZYN_KEY(post_fx, bDepthEffects)),
    plain_key(ZYN_KEY(post_fx, bAutoExposure)),
};
static_assert(std::size(kPostFxKeys) == 5);

// Six doubling sizes again, one step above the fake character shadow list: 128 to 4096.
constexpr int32_t kReflectionsTextureSizeValues[] = {128, 256, 512, 1024, 2048, 4096};
// The filter bounds repeat those of the graphics maps, 0 to 3 for min and mag and 0 to 2 for mip,
// so a change to the accepted filter numbers concerns both tables.
constexpr ConfigKey kReflectionsKeys[] = {
    clamped_key(ZYN_KEY(reflections, iReflectionsMode), 0, 3),
    snapped_key(ZYN_KEY(reflections, iReflectionsTextureSize), kReflectionsTextureSizeValues),
    clamped_key(ZYN_KEY(reflections, iReflectionsMinFilter), 0, 3),
    clamped_key(ZYN_KEY(reflections, iReflectionsMagFilter), 0, 3),
    clamped_key(ZYN_KEY(reflections, iReflectionsMipFilter), 0, 2),
    plain_key(ZYN_KEY(reflections, iReflectionsMaxAnisotropy)),
};
static_assert(std::size(kReflectionsKeys) == 6);

// One step above the reflections list, from 256 to 8192. Each of the three texture size settings
// has its own list, so widening one leaves the others alone.
constexpr int32_t kShadowMapTextureSizeValues[] = {256, 512, 1024, 2048, 4096, 8192};
// The texture size is the only limited key here; the number of passes and both depth biases have
// no bounds in the table.
constexpr ConfigKey kShadowMapKeys[] = {
    plain_key(ZYN_KEY(shadow_map, bShadowMap)),
    snapped_key(ZYN_KEY(shadow_map, iShadowMapTextureSize), kShadowMapTextureSizeValues),
    plain_key(ZYN_KEY(shadow_map, fShadowMapDepthBias)),
    plain_key(ZYN_KEY(shadow_map, fShadowMapSlopeScaledDepthBias)),
    plain_key(ZYN_KEY(shadow_map, sShadowMapShader)),
    plain_key(ZYN_KEY(shadow_map, iShadowMapNumPasses)),
};
static_assert(std::size(kShadowMapKeys) == 6);

}  // namespace

// The spans returned here and below point at the constant arrays above, which live as long as the
// program, so a caller may keep a span and has nothing to free. The length comes from the array's
// type, so a line added to a table reaches the callers without a change here.
std::span<const ConfigKey> fake_character_shadows_keys() { return kFakeCharacterShadowsKeys; }
std::span<const ConfigKey> graphics_keys() { return kGraphicsKeys; }
std::span<const ConfigKey> post_fx_keys() { return kPostFxKeys; }
std::span<const ConfigKey> reflections_keys() { return kReflectionsKeys; }
std::span<const ConfigKey> shadow_map_keys() { return kShadowMapKeys; }

}  // namespace zyn::config
