// Its own main, writing gl_FragColor; a track sets `level`.
uniform float level;
void main()
{
    gl_FragColor = vec4(vec3(level), 1.0) * texture2D(iChannel0, gl_FragCoord.xy / iResolution.xy);
}
