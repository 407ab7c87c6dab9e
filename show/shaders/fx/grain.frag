// Post effect: film grain, a slight colour split towards the edges and a vignette over the
// composed frame (iChannel0: scene, iChannel1: noise).
void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    vec2 uv = fragCoord / iResolution.xy;
    vec2 fromCentre = uv - 0.5;
    float split = 0.004 * dot(fromCentre, fromCentre) * 4.0;
    vec3 colour;
    colour.r = texture(iChannel0, uv + fromCentre * split).r;
    colour.g = texture(iChannel0, uv).g;
    colour.b = texture(iChannel0, uv - fromCentre * split).b;
    // A new grain each frame, from the show's time (not iFrame): a jump lands on the same grain.
    vec2 shift = fract(vec2(iTime * 37.0, iTime * 71.0));
    float grain = texture(iChannel1, fragCoord / 256.0 + shift).r - 0.5;
    colour += grain * 0.08;
    colour *= 1.0 - 0.6 * dot(fromCentre, fromCentre) * 2.0;
    fragColor = vec4(colour, 1.0);
}
