# The post effects' techniques and parameters, for the graphics backends
# that cannot compile the effect's shader source: the passes of the chain
# (convert, bright pass, blurs, luminance averages, depth of field, the
# final tone-mapping pass for each combination of depth of field, HDR mode
# and auto exposure, post-processing) and the parameters the renderer sets.
#if ZYN2
#include "postFX_ZYN2.fx"
#endif
zyn2_effect 1

technique postFX_Convert_FP2I
technique postFX_brightPass
technique postFX_brightPass_WithLuminance
technique postFX_blurX
technique postFX_blurY
technique postFX_DofBlurHDR_Depth
technique postFX_DofBlurLDR_Depth
technique postFX_Average
technique postFX_AverageAvgMax
technique postFX_AverageAvgMax_Smooth
technique postFX_postprocess
technique postFX_TrueColor
technique postFX_final_0_0_0
technique postFX_final_0_1_0
technique postFX_final_0_1_1
technique postFX_final_0_2_0
technique postFX_final_0_2_1
technique postFX_final_1_0_0
technique postFX_final_1_1_0
technique postFX_final_1_1_1
technique postFX_final_1_2_0
technique postFX_final_1_2_1

parameter texture postFX_texture0
parameter texture postFX_texture1
parameter texture postFX_texture2
parameter texture postFX_texture3
parameter texture postFX_texture4
parameter float g_DOF_Focus
parameter float g_DOF_Range
parameter float4 g_HalfPixel_ViewportSizeInv
parameter float4 color_value
parameter float3 output_gamma
parameter float3 output_gamma_inv
parameter float g_HDR_frameTime
